// A pill showing a title and a value, divided by a short vertical line, both
// in one text colour, on an optional background colour.
#pragma once

#include <QColor>
#include <optional>

#include "common_widgets/acrylic_surface.h"

class QLabel;

namespace kalvo {

class PaymentPill : public AcrylicSurface {
    Q_OBJECT
public:
    PaymentPill(const QColor& textColor, const QString& title, const QString& value,
                std::optional<QColor> backgroundColor = std::nullopt, QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    std::optional<QColor> backgroundColor() const { return _background; }
    QColor textColor() const { return _textColor; }

private:
    QColor _textColor;
    std::optional<QColor> _background;
    QLabel* _title;
    QLabel* _value;
};

}  // namespace kalvo

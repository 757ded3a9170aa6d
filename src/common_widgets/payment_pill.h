// A pill showing a title and a value, divided by a short vertical line, both
// in one text colour, on an optional background colour. Drawn rather than
// made of labels: every appointment card has two or three.
#pragma once

#include <QColor>
#include <optional>

#include "common_widgets/acrylic_surface.h"

namespace kalvo {

class PaymentPill : public AcrylicSurface {
    Q_OBJECT
public:
    PaymentPill(const QColor& textColor, const QString& title, const QString& value,
                std::optional<QColor> backgroundColor = std::nullopt, QWidget* parent = nullptr);

    QString title() const { return _title; }
    QString value() const { return _value; }
    std::optional<QColor> backgroundColor() const { return _background; }
    QColor textColor() const { return _textColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the title, the line and the value go in a pill of `size`.
    struct Parts {
        QRect title;
        QRect line;
        QRect value;
    };
    Parts parts(const QSize& size) const;
    QFont titleFont() const;
    void measure() const;

    QColor _textColor;
    std::optional<QColor> _background;
    QString _title;
    QString _value;
    // The texts' sizes as labels measure them.
    mutable bool _measured = false;
    mutable QSize _titleSize;
    mutable QSize _valueSize;
};

}  // namespace kalvo

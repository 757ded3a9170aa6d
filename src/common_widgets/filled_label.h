// A label on a filled, rounded background, drawn rather than styled: such
// labels come by the dozen (the section labels of every appointment card,
// badges), and a style sheet on each costs more to make than the label.
#pragma once

#include <QColor>

#include "common_widgets/plain_label.h"

namespace kalvo {

class FilledLabel : public PlainLabel {
    Q_OBJECT
public:
    explicit FilledLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // The background and the radius of its corners.
    void setFill(const QColor& fill, qreal radius);
    QColor fill() const { return _fill; }
    // The text's colour.
    void setTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill;
    qreal _radius = 0;
};

}  // namespace kalvo

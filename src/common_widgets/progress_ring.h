// An indeterminate progress ring: a turning arc, running only while shown.
#pragma once

#include <QTimer>
#include <QWidget>

namespace kalvo {

class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget* parent = nullptr);

    void setStrokeWidth(qreal width);
    qreal strokeWidth() const { return _stroke; }
    // An invalid colour uses the theme's accent.
    void setColor(const QColor& color);

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer _timer;
    int _angle = 0;
    qreal _stroke = 3;
    QColor _color;
};

}  // namespace kalvo

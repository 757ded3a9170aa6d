// A frame whose 1-pixel border pulses from white to transparent and back
// while it is active; the viewer's play button sits inside it.
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>

namespace kalvo {

class BorderColorTransition : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 10;

    // Takes `child` into the frame.
    BorderColorTransition(QWidget* child, std::chrono::milliseconds duration, bool active, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return _active; }
    // The colour the border has now (transparent while inactive).
    QColor borderColor() const;
    bool isAnimating() const { return _animation.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation _animation;
    bool _active;
};

}  // namespace kalvo

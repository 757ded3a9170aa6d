// The strip between the calendar grid and the day area: two grip bars, the
// row-resize pointer, tinted blue while it is dragged. It reports each
// vertical movement of a drag (downwards positive) and the drag's end.
#pragma once

#include <QWidget>
#include <functional>

namespace kalvo {

class AgendaDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 16;

    AgendaDivider(std::function<void(qreal dy)> onDrag, std::function<void()> onDragEnd, QWidget* parent = nullptr);

    void setDragging(bool dragging);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(qreal)> _onDrag;
    std::function<void()> _onDragEnd;
    bool _pressed = false;
    bool _dragging = false;
    qreal _lastY = 0;
};

}  // namespace kalvo

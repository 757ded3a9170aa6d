// One line of cells that moves sideways when it is wider than its room.
// A plain widget that clips and offsets its line: a scroll area would give
// every row of a table its own viewport and scroll bars, which the rows
// never show.
#pragma once

#include <QWidget>

namespace kalvo {

class SideScrollLine : public QWidget {
public:
    explicit SideScrollLine(QWidget* parent = nullptr);

    // Takes `line` as its only child.
    void setLine(QWidget* line);
    QWidget* line() const { return _line; }
    // How far the line is moved from its start (the left edge, or the right
    // one in right-to-left languages).
    int offset() const { return _offset; }
    void setOffset(int offset);
    // Fits the line again after its cells changed.
    void lineChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Vertical wheel turns move the line only with Shift; otherwise they go
    // on to the list.
    void wheelEvent(QWheelEvent* event) override;

private:
    void place();

    QWidget* _line = nullptr;
    int _offset = 0;
};

}  // namespace kalvo

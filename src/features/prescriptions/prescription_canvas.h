// The A5 sheet of the prescription layout editor at 2 pixels per
// millimetre: the background image covering it and a tag for each enabled
// block at its corner. A tap on a tag selects its block; dragging a tag
// moves its block without selecting it and saves when the drag ends.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

namespace kalvo {

class PrescriptionLayoutEditing;

class PrescriptionCanvas : public QWidget {
    Q_OBJECT
public:
    // The sheet in pixels, and the room around it for its shadow.
    static constexpr int kSheetWidth = 296;
    static constexpr int kSheetHeight = 420;
    static constexpr int kShadowRoom = 6;

    explicit PrescriptionCanvas(PrescriptionLayoutEditing& editing, QWidget* parent = nullptr);

    // Reads the editing's background image again.
    void reloadBackground();
    bool showsBackground() const { return !_background.isNull(); }

    // The tag of block `index` in the canvas's coordinates; empty when the
    // block is not drawn.
    QRect tagRect(int index) const;
    // The block whose tag is topmost at `point`, if any.
    std::optional<int> blockAt(QPoint point) const;

    QSize sizeHint() const override;

signals:
    // A block was tapped and is now the selection.
    void blockSelected(int index);
    // A block moved under the pointer (its position is not saved yet).
    void blockMoved(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect sheetRect() const;
    // The label's size: the block's font size within 8 to 14, 12 without one.
    static double labelSize(double fontSize);

    PrescriptionLayoutEditing& _editing;
    QImage _background;
    std::optional<int> _pressed;
    QPoint _lastPoint;
    bool _dragging = false;
};

}  // namespace kalvo

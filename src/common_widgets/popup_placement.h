// Where a popup, menu, flyout or dialog may stand: inside its window and
// inside the screen, whatever the size of either. One place decides it, so
// that none of them opens past an edge the user cannot reach.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace kalvo::popup_placement {

// The room, in global coordinates, of what `owner` opens: its window cut
// to the available area of the window's screen. Empty without an owner.
QRect roomOf(const QWidget* owner);

// `wanted` moved, then shrunk where it is larger, to lie inside `room`.
// An empty room leaves it as it is.
QRect fitInside(const QRect& wanted, const QRect& room);

enum class Side { below, above };

// A box of `size` next to `anchor`: on the preferred side while it fits
// there, else on the other side, else where it fits best; its edge lines
// up with the anchor's left edge (right edge when `alignRightEdges`),
// then it is kept inside `room`.
QRect nextTo(const QRect& anchor, const QSize& size, const QRect& room, Side preferred, bool alignRightEdges);

// The global rectangle of a widget.
QRect globalRect(const QWidget* widget);

// Opens `menu` next to `anchor`, inside the room of the anchor's window;
// its edge lines up with the anchor's start (the right edge in a
// right-to-left layout).
void popupMenu(QMenu* menu, const QWidget* anchor, Side preferred);
// Opens `menu` at the global `point`, inside the room of `owner`.
void popupMenuAt(QMenu* menu, const QWidget* owner, const QPoint& point);

}  // namespace kalvo::popup_placement

/*
 * Works out where a popup can stand and opens menus there, in global coordinates. popupMenu and
 * popupMenuAt take the menu's size hint and the room from roomOf, let nextTo or fitInside turn
 * them into a rectangle, and pass that to openMenu. An empty room means no limit, so popupMenuAt
 * without an owner opens the menu unclamped.
 */
#include "common_widgets/popup_placement.h"

#include <QMenu>
#include <QScreen>
#include <QWidget>

namespace kalvo::popup_placement {

QRect globalRect(const QWidget* widget) {
    if (!widget) return QRect();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QRect roomOf(const QWidget* owner) {
    if (!owner) return QRect();
    const QWidget* window = owner->window();
    // A window's own frame is the room of its popups; a popup that opens
    // another keeps to the window under it.
    while (window->parentWidget() && (window->windowType() == Qt::Popup || window->windowType() == Qt::Dialog))
        window = window->parentWidget()->window();
    // geometry() of a window is already global and leaves out its title bar.
    QRect room = window->isWindow() ? window->geometry() : globalRect(window);
    if (const QScreen* screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        room = room.isEmpty() ? available : room.intersected(available);
    }
    return room;
}

QRect fitInside(const QRect& wanted, const QRect& room) {
    if (room.isEmpty()) return wanted;
    // Shrinking first keeps each upper bound at or above the lower one, as qBound requires.
    // QRect::right() is left + width - 1, hence the + 1: in a room from 0 to 799, a box 200 wide
    // at 700 moves to 799 + 1 - 200 = 600.
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(room.size()));
    fitted.moveLeft(qBound(room.left(), fitted.left(), room.right() + 1 - fitted.width()));
    fitted.moveTop(qBound(room.top(), fitted.top(), room.bottom() + 1 - fitted.height()));
    return fitted;
}

QRect nextTo(const QRect& anchor, const QSize& size, const QRect& room, Side preferred, bool alignRightEdges) {
    const int gap = 4;
    const int x = alignRightEdges ? anchor.right() + 1 - size.width() : anchor.left();
    const QRect below(QPoint(x, anchor.bottom() + 1 + gap), size);
    const QRect above(QPoint(x, anchor.top() - gap - size.height()), size);
    if (room.isEmpty()) return preferred == Side::below ? below : above;
    // Height alone picks the side; fitInside corrects the horizontal position at the end.
    auto fits = [&room](const QRect& r) { return r.top() >= room.top() && r.bottom() <= room.bottom(); };
    const QRect first = preferred == Side::below ? below : above;
    const QRect second = preferred == Side::below ? above : below;
    QRect chosen = first;
    if (!fits(first)) {
        if (fits(second)) {
            chosen = second;
        } else {
            // Neither side has the room: the side with more of it.
            const int roomBelow = room.bottom() - anchor.bottom();
            const int roomAbove = anchor.top() - room.top();
            chosen = roomBelow >= roomAbove ? below : above;
        }
    }
    return fitInside(chosen, room);
}

namespace {

void openMenu(QMenu* menu, const QRect& placed) {
    // The size differs from the hint only when fitInside had to shrink it.
    if (placed.size() != menu->sizeHint()) menu->setFixedSize(placed.size());
    menu->popup(placed.topLeft());
    // The menu's own rules for the pointer and right-to-left may move it.
    if (menu->pos() != placed.topLeft()) menu->move(placed.topLeft());
}

}  // namespace

void popupMenu(QMenu* menu, const QWidget* anchor, Side preferred) {
    openMenu(menu, nextTo(globalRect(anchor), menu->sizeHint(), roomOf(anchor), preferred, anchor->isRightToLeft()));
}

void popupMenuAt(QMenu* menu, const QWidget* owner, const QPoint& point) {
    const QSize size = menu->sizeHint();
    const bool rightToLeft = owner && owner->isRightToLeft();
    // Right to left, the menu ends at the point: 200 wide at x 500, it starts at 300.
    const QPoint corner = rightToLeft ? point - QPoint(size.width(), 0) : point;
    openMenu(menu, fitInside(QRect(corner, size), roomOf(owner)));
}

}  // namespace kalvo::popup_placement

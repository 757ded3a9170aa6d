#include "common_widgets/placed_combo_box.h"

#include <QAbstractItemView>

#include "common_widgets/popup_placement.h"

namespace kalvo {

PlacedComboBox::PlacedComboBox(QWidget* parent) : QComboBox(parent) {}

void PlacedComboBox::showPopup() {
    QComboBox::showPopup();
    // The toolkit keeps the list inside the screen only; where that leaves
    // it past the window's edge, it goes next to the box inside the window.
    QWidget* list = view() ? view()->window() : nullptr;
    if (!list || list == window() || !list->isVisible()) return;
    const QRect room = popup_placement::roomOf(this);
    if (room.isEmpty() || room.contains(list->geometry())) return;
    list->setGeometry(popup_placement::nextTo(popup_placement::globalRect(this), list->size(), room,
                                              popup_placement::Side::below, isRightToLeft()));
}

}  // namespace kalvo

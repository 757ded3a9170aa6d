/*
 * Moves one part at a time between two owners: the shown part belongs to this widget as a child,
 * and each hidden one to its unique_ptr in _kept.
 */
#include "features/accounts/part_switcher.h"

#include <QVBoxLayout>

namespace kalvo {

PartSwitcher::PartSwitcher(QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
}

// The kept parts go with their owners; the shown one is a child.
PartSwitcher::~PartSwitcher() = default;

int PartSwitcher::addPart(QWidget* part) {
    part->hide();
    part->setParent(nullptr);
    _parts.push_back(part);
    _kept.emplace_back(part);
    const int index = int(_parts.size()) - 1;
    // _current is -1 only until the first part arrives, so later parts stay hidden.
    if (_current < 0) setCurrent(index);
    return index;
}

void PartSwitcher::setCurrent(int index) {
    if (index == _current || index < 0 || index >= int(_parts.size())) return;
    if (_current >= 0) {
        QWidget* shown = _parts.at(size_t(_current));
        _layout->removeWidget(shown);
        shown->hide();
        shown->setParent(nullptr);
        _kept.at(size_t(_current)).reset(shown);
    }
    // release() empties the slot; otherwise both the unique_ptr and the parent would delete the
    // part.
    QWidget* next = _kept.at(size_t(index)).release();
    next->setParent(this);
    _layout->addWidget(next);
    next->show();
    _current = index;
}

}  // namespace kalvo

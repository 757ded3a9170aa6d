/*
 * Keeps the process-wide list of live slots, which each slot joins on construction and leaves on
 * destruction, and reports the empty ones.
 */
#include "utils/seam.h"

#include <algorithm>
#include <vector>

#include "utils/logger.h"

namespace kalvo {

namespace {
// The function-local static exists before the first slot registers, whatever order the global
// slots are built in.
std::vector<const SeamSlot*>& registry() {
    static std::vector<const SeamSlot*> all;
    return all;
}
}  // namespace

SeamSlot::SeamSlot(QString name) : _name(std::move(name)) { registry().push_back(this); }

SeamSlot::~SeamSlot() { std::erase(registry(), this); }

QList<const SeamSlot*> SeamSlot::all() { return QList<const SeamSlot*>(registry().begin(), registry().end()); }

QStringList SeamSlot::emptySlots() {
    QStringList names;
    for (const SeamSlot* slot : registry())
        if (!slot->isInstalled()) names << slot->name();
    return names;
}

bool SeamSlot::checkAllInstalled() {
    const QStringList empty = emptySlots();
    for (const QString& name : empty) logger("Start-up installed no " + name);
    return empty.isEmpty();
}

void SeamSlot::reportEmptyUse() const {
    // The exchange lets one caller log even when several threads meet the empty slot together.
    if (_reported.exchange(true)) return;
    logger("No " + _name + " is installed; a stand-in does its work");
}

}  // namespace kalvo

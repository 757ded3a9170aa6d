/*
 * Keeps the teeth in a hash for lookup and their ids in a list for order, which the hash does not
 * keep; insert updates both together.
 */
#include "teeth_selector/tooth_set.h"

#include <stdexcept>

namespace kalvo {

void ToothSet::insert(const QString& id, Tooth tooth) {
    if (!_teeth.contains(id)) _ids.append(id);
    _teeth.insert(id, std::move(tooth));
}

const Tooth& ToothSet::tooth(const QString& id) const {
    const auto it = _teeth.constFind(id);
    if (it == _teeth.constEnd()) throw std::out_of_range("no tooth " + id.toStdString());
    return *it;
}

// Throws for an unknown id, since operator[] would add a tooth to the hash but not to the id list.
Tooth& ToothSet::tooth(const QString& id) {
    const auto it = _teeth.find(id);
    if (it == _teeth.end()) throw std::out_of_range("no tooth " + id.toStdString());
    return *it;
}

QStringList ToothSet::selectedIds() const {
    QStringList ids;
    for (const QString& id : _ids) {
        if (_teeth.value(id).selected) ids.append(id);
    }
    return ids;
}

}  // namespace kalvo

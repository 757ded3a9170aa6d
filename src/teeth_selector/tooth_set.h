// The loaded tooth chart: the document's size and its teeth in document order.
#pragma once

#include <QHash>
#include <QSizeF>
#include <QStringList>

#include "teeth_selector/tooth.h"

namespace kalvo {

class ToothSet {
public:
    QSizeF size;

    // Adds a tooth; a repeated id replaces the earlier tooth in its place.
    void insert(const QString& id, Tooth tooth);

    const QStringList& ids() const { return _ids; }
    qsizetype count() const { return _ids.size(); }
    bool contains(const QString& id) const { return _teeth.contains(id); }
    const Tooth& tooth(const QString& id) const;
    Tooth& tooth(const QString& id);

    // Ids of the selected teeth, in document order.
    QStringList selectedIds() const;

private:
    QStringList _ids;
    QHash<QString, Tooth> _teeth;
};

}  // namespace kalvo

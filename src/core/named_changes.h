// NamedChanges: what a view kept beside a store reads of the store's change
// notices. A notice that names its records adds their ids to those
// gathered; one that names none ("__ignore_view__" alone: a reload, a
// reorder), the map emptied, or more ids than taking them one by one is
// worth, says that the view is to be made anew. The view takes what was
// gathered once the last notice on its way has been heard: before that the
// store may hold changes it has not been told of.
#pragma once

#include <QSet>
#include <QString>

#include "core/observable_dict.h"

namespace kalvo {

class NamedChanges {
public:
    // Takes one notice; beyond `most` ids gathered in all, the view is to
    // be made anew.
    void take(const DictEvents& events, qsizetype most) {
        if (_remake) return;
        bool named = false;
        for (const DictEvent& event : events) {
            if (event.id == kRemovedAllId) return remakeAll();
            if (event.id == kIgnoreViewId) continue;
            named = true;
            _ids.insert(event.id);
            // A whole table's notice stops here, not after filing every id.
            if (_ids.size() > most) return remakeAll();
        }
        if (!named) remakeAll();
    }
    // Whatever was gathered, the view is to be made anew.
    void remakeAll() {
        _remake = true;
        _ids.clear();
    }
    // Starts gathering again: the view took what was gathered.
    void clear() {
        _remake = false;
        _ids.clear();
    }

    bool remake() const { return _remake; }
    const QSet<QString>& ids() const { return _ids; }
    bool isEmpty() const { return !_remake && _ids.isEmpty(); }

private:
    QSet<QString> _ids;
    bool _remake = false;
};

}  // namespace kalvo

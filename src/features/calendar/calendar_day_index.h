// The calendar's appointments filed by local day, made once per new list of
// appointments, so that a day's appointments (the grid's counts, the
// selected day) are found without going through the whole list.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>

#include "core/observable_dict.h"
#include "features/appointments/appointment.h"

namespace kalvo {

// The appointments a calendar shows, in the order its day list shows them,
// without a copy of any: `shown` points into `records`, which holds the
// store's records as they were when the list was taken (the store's
// blocks, shared: the store copies only the blocks it changes afterwards,
// and none of its look-ups).
struct CalendarItems {
    QList<QList<Appointment>> records;
    QList<const Appointment*> shown;

    // The records of `store` that `visit` walks, in its order.
    template <class Store, class Visit>
    static CalendarItems of(const Store& store, Visit visitShown) {
        CalendarItems items;
        // Shared first: the pointers taken below then stay with this copy
        // when the store changes its own.
        items.records = store.records().blocks();
        items.shown.reserve(store.records().size());
        visitShown([&items](const Appointment& a) { items.shown.push_back(&a); });
        return items;
    }
};

class CalendarDayIndex {
public:
    CalendarDayIndex() = default;
    // Files `items` by the local date of each appointment, keeping their order.
    explicit CalendarDayIndex(const QList<const Appointment*>& items);
    // The same over a list the caller keeps alive as long as the index.
    explicit CalendarDayIndex(const QList<Appointment>& items);

    // The appointments of `day`, in the list's order; they point into the
    // list the index was made from.
    const QList<const Appointment*>& on(QDate day) const;

private:
    QHash<QDate, QList<const Appointment*>> _byDay;
};

}  // namespace kalvo

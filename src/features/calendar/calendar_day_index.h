// The calendar's appointments filed by local day, so that a day's
// appointments (the grid's counts, the selected day) are found without
// going through the whole list.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <vector>

#include "core/named_changes.h"
#include "core/observable_dict.h"
#include "features/appointments/appointment.h"
#include "features/wiring/record_context.h"

namespace kalvo {

class Appointments;

// The appointments of each local day, in the order the day list shows them.
class CalendarDays {
public:
    virtual ~CalendarDays() = default;
    // The appointments of `day`; they stay valid until the records they
    // point into change.
    virtual QList<const Appointment*> on(QDate day) const = 0;
};

// The days of a list of appointments the caller keeps alive as long as the
// index, in the list's order.
class CalendarDayIndex : public CalendarDays {
public:
    CalendarDayIndex() = default;
    explicit CalendarDayIndex(const QList<const Appointment*>& items);
    explicit CalendarDayIndex(const QList<Appointment>& items);

    QList<const Appointment*> on(QDate day) const override;

private:
    QHash<QDate, QList<const Appointment*>> _byDay;
};

// The days of the appointments store's filtered appointments (shown, and
// of the filter's doctor), in the store's order. A day is filed when first
// read, with the months around it in the same pass over the store, so a
// visit files what the calendar shows rather than the whole clinic. Then
// kept: `update` refiles just the ids the store's notices named since, and
// drops every filed day only after a notice that names nothing or most of
// the store, or when what decides which appointments are shown changed
// (the doctor filter, the archive switch, the user, the doctors' locks).
// A day's appointments are read from the store at each read, so a record
// is never copied and never read after the store let it go. The program's
// calendar screens share one (`calendarDays`), kept between visits.
class StoreCalendarDays : public CalendarDays {
public:
    // The store outlives the days.
    explicit StoreCalendarDays(Appointments& store);
    ~StoreCalendarDays() override;
    StoreCalendarDays(const StoreCalendarDays&) = delete;
    StoreCalendarDays& operator=(const StoreCalendarDays&) = delete;

    // Brings the days up to what the store holds now, once every notice
    // told has been heard (a notice still on its way brings another update).
    void update();
    QList<const Appointment*> on(QDate day) const override;
    // How many times the filed days were dropped to be filed anew.
    int builds() const { return _builds; }

private:
    // What decides which of the store's appointments are shown.
    struct Viewer {
        QString doctorFilter;
        bool archived = false;
        QString user;
        QString role;
        quint64 doctors = 0;
        quint64 context = 0;
        bool operator==(const Viewer&) const = default;
    };
    Viewer viewerNow() const;
    void build();
    void refile(const QSet<QString>& ids);
    // The day each id is filed under, made at the first refiling: days
    // that no change follows need none.
    void noteDays() const;
    bool isFiled(QDate day) const;
    // Files the days of the months around `day` that are not filed yet.
    void fileAround(QDate day) const;

    Appointments& _store;
    // Filed when first read: a read of days not filed yet files them.
    mutable QHash<QDate, std::vector<QString>> _byDay;
    // The day each filed id is filed under, once noted.
    mutable QHash<QString, QDate> _dayOf;
    // The days filed, each span from its first to its last day; and
    // whether the appointments without a valid date are.
    mutable std::vector<std::pair<QDate, QDate>> _spans;
    mutable bool _undatedFiled = false;
    mutable bool _daysNoted = false;
    NamedChanges _changes;
    Viewer _viewer;
    int _builds = 0;
};

// The days of the program's appointments store, for its calendar screens.
StoreCalendarDays& calendarDays();

}  // namespace kalvo

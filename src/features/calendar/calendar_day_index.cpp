#include "features/calendar/calendar_day_index.h"

#include <algorithm>

#include "core/current_user.h"
#include "core/parallel_chunks.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"

namespace kalvo {

CalendarDayIndex::CalendarDayIndex(const QList<const Appointment*>& items) {
    // Appointments come mostly in runs of one day, as a list in date order
    // has them: each run is filed under one look-up of its day.
    QList<const Appointment*>* run = nullptr;
    QDate runDay;
    for (const Appointment* a : items) {
        const QDate day = a->date.date();
        // Only a new day inserts into the index, so `run` stays valid
        // between two days.
        if (!run || day != runDay) {
            run = &_byDay[day];
            runDay = day;
        }
        run->push_back(a);
    }
}

namespace {

QList<const Appointment*> pointersInto(const QList<Appointment>& items) {
    QList<const Appointment*> out;
    out.reserve(items.size());
    for (const Appointment& a : items) out.push_back(&a);
    return out;
}

// A day read files the months this far before and after its own: the
// calendar's month page and the weeks around it in one pass.
constexpr int kMonthsAround = 2;

// Beyond this share of the store a notice is taken as a reload.
constexpr qsizetype kRefileShare = 4;
constexpr qsizetype kAlwaysRefiled = 64;

// The store's appointments dated from `from` to `to` (the undated ones when
// `from` is invalid), in the store's order. A read files a few months out
// of years of appointments: the pass that tells them apart reads one date
// of every record, and is the costly part of a first visit; it runs in
// chunks on the pool's threads.
std::vector<const Appointment*> datedWithin(const RecordMap<Appointment>& records, QDate from, QDate to) {
    struct Stretch {
        const QList<Appointment>* block;
        qsizetype first;
        qsizetype last;
    };
    // A chunk runs over the stretches of one or more blocks, in order.
    using Chunk = std::vector<Stretch>;
    // Shared with the store's: the records stay where they stand.
    const QList<QList<Appointment>> blocks = records.blocks();
    ParallelChunks<Chunk, std::vector<const Appointment*>> chunks([from, to](Chunk chunk) {
        std::vector<const Appointment*> out;
        for (const Stretch& stretch : chunk) {
            for (qsizetype i = stretch.first; i < stretch.last; ++i) {
                const Appointment& a = stretch.block->at(i);
                const QDate at = a.date.date();
                if (from.isValid() ? (at.isValid() && from <= at && at <= to) : !at.isValid()) out.push_back(&a);
            }
        }
        return out;
    });
    // A date is read in no time: chunks larger than a list map's keep the
    // handing out of them small beside the work. A store read in many runs
    // holds many small blocks: they go out together.
    constexpr qsizetype chunk = 8 * qsizetype(kMapChunk);
    Chunk gathered;
    qsizetype size = 0;
    for (const QList<Appointment>& block : blocks) {
        for (qsizetype i = 0; i < block.size();) {
            const qsizetype last = std::min(i + (chunk - size), block.size());
            gathered.push_back({&block, i, last});
            size += last - i;
            i = last;
            if (size == chunk) {
                chunks.add(std::move(gathered));
                gathered = {};
                size = 0;
            }
        }
    }
    if (size > 0) chunks.add(std::move(gathered));
    std::vector<const Appointment*> out;
    for (const std::vector<const Appointment*>& part : chunks.finish()) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace

CalendarDayIndex::CalendarDayIndex(const QList<Appointment>& items) : CalendarDayIndex(pointersInto(items)) {}

QList<const Appointment*> CalendarDayIndex::on(QDate day) const { return _byDay.value(day); }

// StoreCalendarDays

StoreCalendarDays::StoreCalendarDays(Appointments& store) : _store(store) {
    store.observableDict.observe(ObserverKey::named(this, "StoreCalendarDays"), [this](const DictEvents& events) {
        _changes.take(events, std::max(kAlwaysRefiled, _store.records().size() / kRefileShare));
    });
    build();
}

StoreCalendarDays::~StoreCalendarDays() {
    _store.observableDict.unObserve(ObserverKey::named(this, "StoreCalendarDays"));
}

StoreCalendarDays::Viewer StoreCalendarDays::viewerNow() const {
    const CurrentUserInfo& user = currentUserInfo();
    return Viewer{_store.doctorFilter(),   showArchived()(),
                  user.currentUserId(),    user.currentUserRole(),
                  doctors().observableDict.generation(), RecordContext::stamp().installation};
}

void StoreCalendarDays::update() {
    if (_changes.isEmpty() && _viewer == viewerNow()) return;
    if (_changes.remake() || !(_viewer == viewerNow())) return build();
    // The store's order of the records filed is sound only once every
    // change it holds has been heard of.
    if (_store.observableDict.noticesOnTheirWay() > 0) return;
    refile(_changes.ids());
    _changes.clear();
}

void StoreCalendarDays::build() {
    // Filed again as the days are read.
    _byDay.clear();
    _dayOf.clear();
    _spans.clear();
    _undatedFiled = false;
    _daysNoted = false;
    _changes.clear();
    _viewer = viewerNow();
    ++_builds;
}

bool StoreCalendarDays::isFiled(QDate day) const {
    if (!day.isValid()) return _undatedFiled;
    return std::any_of(_spans.begin(), _spans.end(),
                       [day](const std::pair<QDate, QDate>& span) { return span.first <= day && day <= span.second; });
}

void StoreCalendarDays::fileAround(QDate day) const {
    QDate from;
    QDate to;
    if (day.isValid()) {
        const QDate month(day.year(), day.month(), 1);
        from = month.addMonths(-kMonthsAround);
        to = month.addMonths(kMonthsAround + 1).addDays(-1);
    }
    // An id filed already stays where it is until its notice refiles it: a
    // record changed since is not filed twice.
    if (!_daysNoted && (!_spans.empty() || _undatedFiled)) noteDays();
    // Appointments come mostly in runs of one day: each run is filed under
    // one look-up of its day.
    std::vector<QString>* run = nullptr;
    QDate runDay;
    const QString doctor = _store.doctorFilter();
    for (const Appointment* a : datedWithin(_store.records(), from, to)) {
        const QDate at = a->date.date();
        if (day.isValid() && isFiled(at)) continue;
        if (!_store.isFiltered(*a, doctor) || (_daysNoted && _dayOf.contains(a->id))) continue;
        if (!run || at != runDay) {
            run = &_byDay[at];
            runDay = at;
        }
        run->push_back(a->id);
        if (_daysNoted) _dayOf.insert(a->id, at);
    }
    if (day.isValid())
        _spans.emplace_back(from, to);
    else
        _undatedFiled = true;
}

void StoreCalendarDays::noteDays() const {
    qsizetype count = 0;
    for (const std::vector<QString>& ids : std::as_const(_byDay)) count += qsizetype(ids.size());
    _dayOf.reserve(count);
    for (auto day = _byDay.constBegin(); day != _byDay.constEnd(); ++day)
        for (const QString& id : day.value()) _dayOf.insert(id, day.key());
    _daysNoted = true;
}

void StoreCalendarDays::refile(const QSet<QString>& ids) {
    if (!_daysNoted) noteDays();
    // All taken out before any goes back: every id left filed is then in
    // the store, and each goes back where the store's order has it.
    for (const QString& id : ids) {
        const auto filed = _dayOf.constFind(id);
        if (filed == _dayOf.constEnd()) continue;
        const auto day = _byDay.find(filed.value());
        std::vector<QString>& list = day.value();
        list.erase(std::find(list.begin(), list.end(), id));
        if (list.empty()) _byDay.erase(day);
        _dayOf.erase(filed);
    }
    const RecordMap<Appointment>& records = _store.records();
    const QString doctor = _store.doctorFilter();
    for (const QString& id : ids) {
        qint64 order = 0;
        const Appointment* a = records.find(id, &order);
        if (!a || !_store.isFiltered(*a, doctor)) continue;
        const QDate day = a->date.date();
        // A day not filed yet is filed from the store when it is read.
        if (!isFiled(day)) continue;
        std::vector<QString>& list = _byDay[day];
        const auto at = std::partition_point(list.begin(), list.end(),
                                             [&](const QString& other) { return records.orderOf(other) < order; });
        list.insert(at, id);
        _dayOf.insert(id, day);
    }
}

QList<const Appointment*> StoreCalendarDays::on(QDate day) const {
    if (!isFiled(day)) fileAround(day);
    QList<const Appointment*> out;
    const auto filed = _byDay.constFind(day);
    if (filed == _byDay.constEnd()) return out;
    out.reserve(qsizetype(filed->size()));
    // A record changed since the last update is still where it was filed,
    // read as the store holds it now.
    for (const QString& id : filed.value()) {
        if (const Appointment* a = _store.find(id)) out.push_back(a);
    }
    return out;
}

StoreCalendarDays& calendarDays() {
    static StoreCalendarDays days(appointments());
    return days;
}

}  // namespace kalvo

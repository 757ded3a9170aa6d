#include "features/patients/patient_table_items.h"

#include <limits>

#include "common_widgets/data_table/data_table_binding.h"
#include "core/parallel_chunks.h"
#include "features/patients/patients.h"
#include "utils/wall_clock_days.h"

namespace kalvo {

namespace {

// Beyond this many named patients a notice makes every item anew.
constexpr qsizetype kRemadeAtMost = 4096;

}  // namespace

PatientTableItems::PatientTableItems(Patients& store) : _store(store) {
    store.observableDict.observe(ObserverKey::named(this, "PatientTableItems"),
                                 [this](const DictEvents& events) { _changes.take(events, kRemadeAtMost); });
}

PatientTableItems::~PatientTableItems() { _store.observableDict.unObserve(ObserverKey::named(this, "PatientTableItems")); }

bool PatientTableItems::sameTexts(const PatientLabelContext& a, const PatientLabelContext& b) {
    return a.year == b.year && a.showsPayments == b.showsPayments && a.daysAgo == b.daysAgo &&
           a.noVisits == b.noVisits && a.underpaid == b.underpaid && a.overpaid == b.overpaid;
}

PatientTableItems::Kept PatientTableItems::make(const Patient& patient, const PatientLabelContext& context,
                                                const RecordContext::Stamp& stamp) {
    Kept kept;
    kept.done = RecordContext::doneTotalsOfPatient(patient.id);
    kept.item = dataTableItemOf(patient, patient.labels(context));
    kept.soundUntilMs = std::numeric_limits<qint64>::max();
    if (kept.done.latest) {
        // The whole days since the visit, cut toward zero, next move on a
        // day after they last did; before the visit, just after.
        const qint64 latest = kept.done.latestWallClockMs;
        const qint64 days = wall_clock::wholeDaysBetween(latest, context.nowWallClockMs);
        kept.soundUntilMs = days < 0 ? latest + days * wall_clock::kDayMs + 1 : latest + (days + 1) * wall_clock::kDayMs;
    }
    kept.pictureStamp = stamp;
    return kept;
}

bool PatientTableItems::sound(const Kept& kept, const Patient& patient, const DoneTotals& done, qint64 nowMs,
                              const RecordContext::Stamp& stamp) const {
    if (!(kept.done == done) || nowMs >= kept.soundUntilMs) return false;
    // The picture's folder is that of the patient's first appointment with
    // photos: read again whenever the appointments may have changed.
    return !patient.avatar() || kept.pictureStamp == stamp;
}

std::vector<DataTableItem> PatientTableItems::items() {
    const PatientLabelContext context = PatientLabelContext::current();
    if (_changes.remake() || !sameTexts(_context, context)) {
        _kept.clear();
        _context = context;
    } else {
        for (const QString& id : _changes.ids()) _kept.remove(id);
    }
    _changes.clear();
    const RecordContext::Stamp stamp = RecordContext::stamp();
    std::vector<const Patient*> listed;
    listed.reserve(size_t(_store.records().size()));
    _store.forEachFiltered([&listed](const Patient& p) { listed.push_back(&p); });
    // Those without a sound item are made, on several threads when many.
    std::vector<const Patient*> due;
    for (const Patient* p : listed) {
        const auto kept = _kept.constFind(p->id);
        if (kept == _kept.constEnd() || !sound(*kept, *p, RecordContext::doneTotalsOfPatient(p->id),
                                               context.nowWallClockMs, stamp))
            due.push_back(p);
    }
    std::vector<Kept> madeNow =
        mapInChunks(due, [&context, &stamp](const Patient* p) { return make(*p, context, stamp); });
    _made += qint64(madeNow.size());
    for (size_t i = 0; i < due.size(); ++i) _kept.insert(due[i]->id, std::move(madeNow[i]));
    std::vector<DataTableItem> out;
    out.reserve(listed.size());
    for (const Patient* p : listed) out.push_back(_kept.constFind(p->id)->item);
    return out;
}

}  // namespace kalvo

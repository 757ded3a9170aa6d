/*
 * Holds the statistics page's range, interval and doctor, and turns the stores' records into
 * numbers per period. A chart method asks for the filtered list, which is sorted by date, finds
 * each period in it by binary search and adds up what lies between. Lists are kept at two levels:
 * a cache dropped when the selection changes, and the last gathered list, which is reused or
 * mended from the noted record changes where possible. Facts about patients are kept beside the
 * list they were made for. A change of user drops all of these.
 */
#include "features/statistics/charts_controller.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/patients/patients.h"
#include "services/app_state/global_settings_instance.h"
#include "features/statistics/range_dialog.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

// Beyond this many records changed since a list was gathered, it is
// gathered anew rather than mended.
constexpr qsizetype kMendedAtMost = 256;

// Keeps the records in date order, earliest first; equal dates keep the
// order they came in.
template <class R>
std::shared_ptr<const DatedRecords<R>> sortedByDate(std::vector<std::pair<qint64, const R*>> kept) {
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto out = std::make_shared<DatedRecords<R>>();
    out->records.reserve(kept.size());
    out->ms.reserve(kept.size());
    // The records are copied, so the list no longer depends on the store's pointers. Entry k of ms
    // belongs to entry k of records throughout.
    for (const auto& [ms, record] : kept) {
        out->records.push_back(*record);
        out->ms.push_back(ms);
    }
    return out;
}

// The list with the named records taken out and those of them the list
// keeps (`dated` gives their local milliseconds) put back in date order,
// equal dates in the store's order: the list a gathering over the store's
// records now would make, once the store's every change has been heard.
template <class R, class Dated>
std::shared_ptr<const DatedRecords<R>> mended(const DatedRecords<R>& list, const QSet<QString>& ids,
                                              const RecordMap<R>& records, Dated dated) {
    // A new list rather than a change in place, because others may still hold the old one.
    auto out = std::make_shared<DatedRecords<R>>();
    out->records.reserve(list.size() + size_t(ids.size()));
    out->ms.reserve(list.size() + size_t(ids.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        // Taken out even if still wanted; the loop below puts the present version back, so no
        // record stands twice.
        if (ids.contains(list.records[i].id)) continue;
        out->records.push_back(list.records[i]);
        out->ms.push_back(list.ms[i]);
    }
    for (const QString& id : ids) {
        qint64 order = 0;
        const R* record = records.find(id, &order);
        // A record gone from the store was deleted and stays out, as does one that dated no longer
        // accepts.
        if (!record) continue;
        const std::optional<qint64> ms = dated(*record);
        if (!ms) continue;
        // The search finds the first equal date and the loop then passes records earlier in the
        // store. With dates 10, 20, 20, 30, the twos of orders 3 and 8, a record dated 20 of order
        // 5 starts at 1 and goes in at 2. The outcome does not hang on the order in which the set
        // gives its ids.
        size_t at = size_t(std::lower_bound(out->ms.begin(), out->ms.end(), *ms) - out->ms.begin());
        while (at < out->size() && out->ms[at] == *ms && records.orderOf(out->records[at].id) < order) ++at;
        out->records.insert(out->records.begin() + qsizetype(at), *record);
        out->ms.insert(out->ms.begin() + qsizetype(at), *ms);
    }
    return out;
}

QDateTime firstOfMonth(const QDate& day) { return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0)); }

}  // namespace

// Milliseconds of the clock on the wall, with no time zone in them, so a change to summer time
// does not shift a day's limits. The date must be valid; the filters test that before they call
// this.
qint64 localMs(const QDateTime& dateTime) {
    return dateTime.date().toJulianDay() * 86'400'000 + dateTime.time().msecsSinceStartOfDay();
}

// Both times are included, while the second index is one past the last record: in 10, 20, 20, 30
// the span from 20 to 30 gives {1, 4}. Searching for the end from `first` on makes a `to` before
// `from` an empty range.
template <class R>
std::pair<size_t, size_t> DatedRecords<R>::within(qint64 from, qint64 to) const {
    const auto first = std::lower_bound(ms.begin(), ms.end(), from);
    const auto last = std::upper_bound(first, ms.end(), to);
    return {size_t(first - ms.begin()), size_t(last - ms.begin())};
}

// The body of within() is in this source file, so each record type used elsewhere has to be
// instantiated here.
template struct DatedRecords<Appointment>;
template struct DatedRecords<Expense>;

// The period is not checked against size(). The span points into the shared list and lasts no
// longer than that list does.
std::span<const Appointment> AppointmentGroups::at(qsizetype period) const {
    const auto& [first, last] = _ranges[size_t(period)];
    return std::span<const Appointment>(_list->records.data() + first, last - first);
}

QList<double> AppointmentGroups::counts() const {
    QList<double> out;
    out.reserve(size());
    for (const auto& [first, last] : _ranges) out.push_back(double(last - first));
    return out;
}

ChartsController::ChartsController()
    : selectedStart(firstOfMonth(clock::now().date())),
      selectedEnd(QDateTime(firstOfMonth(clock::now().date()).date().addDays(31), QTime(0, 0))) {
    selectedStart.observe(ObserverKey::named(this, "ChartsController::nullifyCache"),
                          [this](const QDateTime&) { nullifyCache(); });
    selectedEnd.observe(ObserverKey::named(this, "ChartsController::nullifyCache"),
                        [this](const QDateTime&) { nullifyCache(); });
    selectedDoctor.observe(ObserverKey::named(this, "ChartsController::nullifyCache"),
                           [this](const QString&) { nullifyCache(); });
    // The start set to itself: the lists are gathered again and every view
    // of the range rebuilds.
    showArchived().observe(ObserverKey::named(this, "ChartsController::showArchived"),
                           [this](const bool&) { selectedStart.set(selectedStart()); });
    currentUserChanges().observe(ObserverKey::named(this, "ChartsController::currentUser"),
                                 [this](const int&) { forgetEverything(); });
    // Changes are only noted here. A cached list stays as it is until nullifyCache() drops it or
    // the selection differs; gathered() then uses the noted ids.
    appointments().observableDict.observe(ObserverKey::named(this, "ChartsController::appointments"),
                                          [this](const DictEvents& events) {
                                              _appointmentChanges.take(events, kMendedAtMost);
                                          });
    expenses().observableDict.observe(ObserverKey::named(this, "ChartsController::receipts"),
                                      [this](const DictEvents& events) { _receiptChanges.take(events, kMendedAtMost); });
}

// These four observables live outside the controller and their callbacks hold `this`, so they must
// be let go here. The selection's own observables end with the controller.
ChartsController::~ChartsController() {
    showArchived().unObserve(ObserverKey::named(this, "ChartsController::showArchived"));
    currentUserChanges().unObserve(ObserverKey::named(this, "ChartsController::currentUser"));
    appointments().observableDict.unObserve(ObserverKey::named(this, "ChartsController::appointments"));
    expenses().observableDict.unObserve(ObserverKey::named(this, "ChartsController::receipts"));
}

// The chosen doctor stays. The end lies 31 days after the start: 1 March gives 1 April.
void ChartsController::resetSelected() {
    const QDateTime start = firstOfMonth(clock::now().date());
    selectedStart.set(start);
    selectedEnd.set(QDateTime(start.date().addDays(31), start.time()));
    selectedInterval.set(StatsInterval::days);
}

// Read afresh for every cut, so a changed week start, date format or language counts from the next
// periods() call on.
PeriodRules ChartsController::currentRules() {
    PeriodRules rules;
    rules.weekStart = globalSettings().get(GlobalSettings::kStartDayOfWeek).value;
    rules.dateFormat = localSettings().dateFormat;
    rules.languageCode = locale().s().code();
    return rules;
}

QList<Period> ChartsController::periods() const {
    return periods::cut(selectedStart(), selectedEnd(), selectedInterval(), currentRules());
}

QString ChartsController::intervalString() const { return statsIntervalName(selectedInterval()); }

void ChartsController::toggleInterval() {
    selectedInterval.set(nextStatsInterval(selectedInterval()));
    normalizeSelectedRange(true);
}

// Moves the range's ends to the outer limits of its periods. With `remember`, the day range is
// saved on entering weeks, before it is aligned, and put back on returning to days; otherwise the
// ends would stay where the longer periods had moved them. Without it, the saved range is
// forgotten. A range that yields no periods is left alone, and so is the saved one.
void ChartsController::normalizeSelectedRange(bool remember) {
    if (periods().isEmpty()) return;
    if (remember) {
        if (selectedInterval() == StatsInterval::weeks) {
            _savedDayRange = std::make_pair(selectedStart(), selectedEnd());
        } else if (selectedInterval() == StatsInterval::days && _savedDayRange) {
            selectedStart.set(_savedDayRange->first);
            selectedEnd.set(_savedDayRange->second);
        }
    } else {
        _savedDayRange.reset();
    }
    // Cut again, since the range may just have been restored. Both ends are taken from this one
    // cut: cutting anew after setting the start would work on a half-changed range.
    const QList<Period> aligned = periods();
    if (aligned.isEmpty()) return;
    selectedStart.set(aligned.first().start);
    selectedEnd.set(aligned.last().end);
}

Pending<void> ChartsController::rangePicker(QWidget* context) {
    const QDate today = clock::now().date();
    const PickedRange initial{selectedStart().date(), selectedEnd().date()};
    return rangeDialog()
        .pickRange(context, initial, today.addDays(-9999), today.addDays(9999), today)
        .then(&_lifetime, [this](const std::optional<PickedRange>& picked) {
            if (!picked) return;
            // Days first, so that the picked dates are aligned to days. The `false` below drops
            // the saved range, which would otherwise replace these dates at a later toggle.
            selectedInterval.set(StatsInterval::days);
            selectedStart.set(QDateTime(picked->first, QTime(0, 0)));
            selectedEnd.set(QDateTime(picked->last, QTime(0, 0)));
            normalizeSelectedRange(false);
        });
}

// No id becomes an empty string, which filteredAppointments() takes as every doctor.
void ChartsController::filterByDoctor(const std::optional<QString>& id) { selectedDoctor.set(id.value_or(QString())); }

// Everything besides the records that a list is matched against. A new filter has to be added here
// too, or a list made under its old setting would be returned.
ChartsController::Selection ChartsController::currentSelection() const {
    return Selection{selectedStart(),  selectedEnd(), selectedDoctor(), showArchived()(),
                     currentUserInfo().currentUserId(), appointments().doctorFilter()};
}

ChartsController::Sources ChartsController::sourcesOf(quint64 records) {
    return Sources{records, doctors().observableDict.generation(), currentUserInfo().currentUserRole(),
                   currentUserChanges()(), RecordContext::stamp()};
}

// Leaves _lastAppointments and _lastReceipts in place, so the next read may reuse or mend them
// instead of going through the whole store.
void ChartsController::nullifyCache() {
    _appointmentsCache.reset();
    _receiptsCache.reset();
    // The patients' facts stay: they are kept for one list, which a list
    // gathered again from the same records may still be.
}

// Also drops the last lists, so that copies of records gathered for one user are not the base for
// the next. The next read goes through the whole store.
void ChartsController::forgetEverything() {
    nullifyCache();
    _facts = PatientFacts{};
    _lastAppointments = {};
    _lastReceipts = {};
}

// The generation of the records is left out as well; gathered() compares it on its own to choose
// between reusing and mending.
bool ChartsController::Sources::sameReader(const Sources& other) const {
    // The index's generation aside: gathering reads no index.
    return doctors == other.doctors && role == other.role && logins == other.logins &&
           stamp.installation == other.stamp.installation && stamp.archive == other.stamp.archive;
}

// Returns the last list, a mended copy of it or a wholly new one. `dated` gives a record's local
// milliseconds, or nothing for a record to be left out.
template <class R, class Dated>
std::shared_ptr<const DatedRecords<R>> ChartsController::gathered(Gathered<R>& last, NamedChanges& changes,
                                                                  const Store<R>& store, const Selection& selection,
                                                                  Dated dated) const {
    const Sources sources = sourcesOf(store.observableDict.generation());
    // With selection and reader unchanged, `dated` judges an untouched record as before, so only
    // the named ones need another look.
    if (last.list && last.selection == selection && last.sources.sameReader(sources)) {
        // Records changed since: mended by what each named record adds or
        // takes away, once every change the store holds has been heard.
        const bool same = last.sources.records == sources.records;
        // A notice still on its way means a change whose record is not named yet; mending now
        // would miss it. remake() likewise rules mending out. Either way the list is gathered
        // whole.
        if (same || (!changes.remake() && store.observableDict.noticesOnTheirWay() == 0)) {
            if (!same) last.list = mended(*last.list, changes.ids(), store.records(), dated);
            last.sources = sources;
            // The list now contains these changes; kept, they would be mended in again next time.
            changes.clear();
            return last.list;
        }
    }
    // Pointers into the store, held until sortedByDate() copies the records, so that sorting moves
    // no whole records.
    std::vector<std::pair<qint64, const R*>> kept;
    store.records().forEach([&](const R& r) {
        if (const std::optional<qint64> ms = dated(r)) kept.emplace_back(*ms, &r);
    });
    last = {sortedByDate(std::move(kept)), selection, sources};
    ++_wholeGatherings;
    // Reading the store itself has covered the named changes. A notice arriving later for one of
    // them finds the generations equal, and the list is returned as it is.
    changes.clear();
    return last.list;
}

std::shared_ptr<const DatedAppointments> ChartsController::filteredAppointments() const {
    // Also gathered again when read before the change of the selection has
    // been delivered.
    const Selection selection = currentSelection();
    // Compares the selection as well, since a reader may come before the observers have dropped
    // the cache.
    if (_appointmentsCache && _appointmentsSelection == selection) return _appointmentsCache;
    const Appointments& store = appointments();
    const qint64 from = localMs(selection.start);
    const qint64 to = localMs(selection.end);
    auto dated = [&](const Appointment& a) -> std::optional<qint64> {
        // Validity is tested before localMs(), which needs a real date.
        if (!store.isFiltered(a, selection.calendarDoctor) || !a.date.isValid()) return std::nullopt;
        const qint64 ms = localMs(a.date);
        if (ms < from || ms > to) return std::nullopt;
        // An appointment with several operators counts for each of them, so the lists of two
        // doctors may share records.
        if (!selection.doctor.isEmpty() && !a.operatorsIDs.contains(selection.doctor)) return std::nullopt;
        return ms;
    };
    _appointmentsCache = gathered(_lastAppointments, _appointmentChanges, store, selection, dated);
    _appointmentsSelection = selection;
    return _appointmentsCache;
}

// Works like filteredAppointments(), except that the chosen doctor does not filter receipts. It is
// still part of the selection, so another doctor means gathering again.
std::shared_ptr<const DatedReceipts> ChartsController::filteredReceipts() const {
    const Selection selection = currentSelection();
    if (_receiptsCache && _receiptsSelection == selection) return _receiptsCache;
    const Expenses& store = expenses();
    const qint64 from = localMs(selection.start);
    const qint64 to = localMs(selection.end);
    auto dated = [&](const Expense& e) -> std::optional<qint64> {
        if (!store.isShown(e) || !e.date.isValid()) return std::nullopt;
        const qint64 ms = localMs(e.date);
        if (ms < from || ms > to) return std::nullopt;
        return ms;
    };
    _receiptsCache = gathered(_lastReceipts, _receiptChanges, store, selection, dated);
    _receiptsSelection = selection;
    return _receiptsCache;
}

// One pair per period, in order, with equal indexes for an empty one. Each period is searched on
// its own, so two that shared a limit would both count a record lying on it.
template <class R>
std::vector<std::pair<size_t, size_t>> ChartsController::rangesOf(const DatedRecords<R>& list,
                                                                 const QList<Period>& periods) {
    std::vector<std::pair<size_t, size_t>> out;
    out.reserve(size_t(periods.size()));
    for (const Period& p : periods) out.push_back(list.within(localMs(p.start), localMs(p.end)));
    return out;
}

AppointmentGroups ChartsController::groupedAppointments() const {
    auto list = filteredAppointments();
    // Worked out before the list is moved into the groups; the indexes fit this list alone.
    auto ranges = rangesOf(*list, periods());
    return AppointmentGroups(std::move(list), std::move(ranges));
}

QList<double> ChartsController::groupedPayments() const {
    const AppointmentGroups groups = groupedAppointments();
    QList<double> out;
    out.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        double sum = 0;
        for (const Appointment& a : groups.at(i)) {
            // Money on an appointment not marked done is left out of the sum.
            if (a.isDone) sum += a.paid;
        }
        out.push_back(sum);
    }
    return out;
}

// Cuts the same periods as groupedPayments(), so entry i of both results covers the same time.
QList<double> ChartsController::groupedExpenses() const {
    const auto list = filteredReceipts();
    QList<double> out;
    for (const auto& [first, last] : rangesOf(*list, periods())) {
        double sum = 0;
        for (size_t k = first; k < last; ++k) sum += list->records[k].amount;
        out.push_back(sum);
    }
    return out;
}

// One entry per appointment, at the same index as in the list. The facts hold the list itself, so
// its address cannot pass to another list and comparing pointers is enough. The reference returned
// is to _facts, which a call with another list or changed patients overwrites.
const ChartsController::PatientFacts& ChartsController::patientFacts(
    const std::shared_ptr<const DatedAppointments>& list) const {
    const Patients& store = patients();
    const quint64 generation = store.observableDict.generation();
    const RecordContext::Stamp stamp = RecordContext::stamp();
    if (_facts.list == list && _facts.patients == generation && _facts.stamp == stamp) return _facts;
    PatientFacts facts{list, generation, stamp, {}, {}};
    facts.gender.reserve(list->size());
    facts.first.reserve(list->size());
    // Each patient is read once: its gender and the id of its first visit.
    struct Seen {
        int gender = -1;
        QString firstId;
    };
    QHash<QString, Seen> seen;
    seen.reserve(qsizetype(list->size()));
    for (const Appointment& a : list->records) {
        // Appointments without a patient still get an entry; skipping them would shift all later
        // indexes.
        if (!a.patientID || a.patientID->isEmpty()) {
            facts.gender.push_back(-1);
            facts.first.push_back(false);
            continue;
        }
        auto known = seen.find(*a.patientID);
        if (known == seen.end()) {
            Seen patient;
            if (const Patient* p = store.find(*a.patientID)) {
                patient.gender = p->gender;
                patient.firstId = p->firstAppointmentId();
            }
            // A patient not found is remembered too, with gender -1 and no first visit, and so is
            // not looked up again.
            known = seen.insert(*a.patientID, patient);
        }
        facts.gender.push_back(known->gender);
        // An empty first id means no known first visit and must not match anything.
        facts.first.push_back(!known->firstId.isEmpty() && known->firstId == a.id);
    }
    _facts = std::move(facts);
    return _facts;
}

// Counts the appointments that are their patient's first visit, so a patient appears in the period
// of that visit and not in those of later ones.
QList<double> ChartsController::newPatients() const {
    const auto list = filteredAppointments();
    const PatientFacts& facts = patientFacts(list);
    QList<double> out;
    for (const auto& [from, to] : rangesOf(*list, periods())) {
        double count = 0;
        for (size_t k = from; k < to; ++k) count += facts.first[k] ? 1 : 0;
        out.push_back(count);
    }
    return out;
}

QList<std::array<double, 2>> ChartsController::doneAndMissedAppointments() const {
    const AppointmentGroups groups = groupedAppointments();
    QList<std::array<double, 2>> out;
    out.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        std::array<double, 2> pair{0, 0};
        for (const Appointment& a : groups.at(i)) {
            // Done goes to place 0 and missed to place 1, tested separately; an appointment that
            // is neither adds to neither.
            if (a.isMissed()) pair[1] += 1;
            if (a.isDone) pair[0] += 1;
        }
        out.push_back(pair);
    }
    return out;
}

// `position` is a plain function pointer, so the lambdas passed in cannot capture. Positions
// outside 0 to size - 1 are dropped.
QList<double> ChartsController::distribution(int size, int (*position)(const QDateTime&)) const {
    QList<double> out(size, 0.0);
    // The returned pointer may be gone once the loop starts; _appointmentsCache keeps the list
    // alive, so nothing in the loop may reset it.
    for (const Appointment& a : filteredAppointments()->records) {
        const int at = position(a.date);
        if (at >= 0 && at < size) out[at] += 1;
    }
    return out;
}

QList<double> ChartsController::timeOfDayDistribution() const {
    return distribution(24, [](const QDateTime& d) { return d.time().hour(); });
}

// Qt counts Monday as 1 and Sunday as 7, so Monday is at 0 and Sunday at 6, whatever day the week
// is set to start on.
QList<double> ChartsController::dayOfWeekDistribution() const {
    return distribution(7, [](const QDateTime& d) { return d.date().dayOfWeek() - 1; });
}

QList<double> ChartsController::dayOfMonthDistribution() const {
    return distribution(31, [](const QDateTime& d) { return d.date().day() - 1; });
}

QList<double> ChartsController::monthOfYearDistribution() const {
    return distribution(12, [](const QDateTime& d) { return d.date().month() - 1; });
}

// Counts appointments, not people: a patient with three visits in the range adds 3.
std::array<int, 2> ChartsController::femaleMale() const {
    std::array<int, 2> out{0, 0};
    const auto list = filteredAppointments();
    for (const int gender : patientFacts(list).gender) {
        // Other values count in neither.
        if (gender == 0) ++out[0];
        if (gender == 1) ++out[1];
    }
    return out;
}

// Built at the first call, which is also when it begins to hear of record changes; the first list
// is gathered whole, so earlier ones are in it.
ChartsController& chartsCtrl() {
    static ChartsController instance;
    return instance;
}

// Up to 20 characters stay as they are; 21 become 17 and three dots, 20 again.
QString shortName(const QString& name) { return name.size() > 20 ? name.left(17) + QStringLiteral("...") : name; }

}  // namespace kalvo

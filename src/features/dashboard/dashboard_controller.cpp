/*
 * Works out today's dashboard figures from the appointments store, over a list that is built once
 * and then patched. todayAppointments builds it from thisMonthAppointments when there is none for
 * the current viewer, and paymentsToday and newPatientsToday walk that same list. takeChanges
 * applies the store's notices to it, or empties the cache so that the next read builds it again.
 * The list is patched only while the viewer and day it was built for still hold.
 */
#include "features/dashboard/dashboard_controller.h"

#include <QSet>
#include <algorithm>

#include "core/current_user.h"
#include "core/named_changes.h"
#include "features/appointments/appointments.h"
#include "features/patients/patient.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

// Beyond this many records a notice drops today's list.
constexpr qsizetype kTakenAtMost = 256;

// The sort is stable, so appointments of equal date keep the order in which they were collected
// from the store.
void byDate(QList<Appointment>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Appointment& a, const Appointment& b) { return a.date < b.date; });
}

}  // namespace

// Each key joins this object with a name; the destructor has to build the same keys to take the
// observers off, as both lambdas hold this.
DashboardController::DashboardController() {
    appointments().observableDict.observe(ObserverKey::named(this, "DashboardController::todayCache"),
                                          [this](const DictEvents& events) { takeChanges(events); });
    currentUserChanges().observe(ObserverKey::named(this, "DashboardController::currentUser"),
                                 [this](const int&) { _todayCache.reset(); });
}

DashboardController::~DashboardController() {
    appointments().observableDict.unObserve(ObserverKey::named(this, "DashboardController::todayCache"));
    currentUserChanges().unObserve(ObserverKey::named(this, "DashboardController::currentUser"));
}

DashboardController::Viewer DashboardController::currentViewer() {
    return Viewer{currentUserInfo().currentUserId(), appointments().doctorFilter()};
}

QList<Appointment> DashboardController::thisMonthAppointments() const {
    const QDate today = clock::now().date();
    QList<Appointment> out;
    appointments().forEachFiltered([&](const Appointment& a) {
        const QDate day = a.date.date();
        if (day.year() == today.year() && day.month() == today.month()) out.push_back(a);
    });
    byDate(out);
    return out;
}

// The reference points into the cache, which a later notice can patch or drop; copy whatever must
// outlast one.
const QList<Appointment>& DashboardController::todayAppointments() const {
    // Read before the log-in's notification arrives, the cache may still
    // be the previous user's.
    const Viewer viewer = currentViewer();
    if (!_todayCache || !(_todayViewer == viewer)) {
        const int today = clock::now().date().day();
        QList<Appointment> out;
        for (const Appointment& a : thisMonthAppointments()) {
            // The day number is enough here, as thisMonthAppointments has already matched year and
            // month.
            if (a.date.date().day() == today) out.push_back(a);
        }
        _todayCache = std::move(out);
        _todayViewer = viewer;
        _todayDay = clock::now().date();
        ++_todayListsMade;
    }
    return *_todayCache;
}

void DashboardController::takeChanges(const DictEvents& events) {
    // Without a list there is nothing to patch; the next read builds one from the store as it then
    // is.
    if (!_todayCache) return;
    const Appointments& store = appointments();
    NamedChanges changes;
    changes.take(events, kTakenAtMost);
    // The list's order among equal dates is the store's, sound only once
    // every change is heard; a new day or viewer makes the list anew.
    const bool takeable = !changes.remake() && store.observableDict.noticesOnTheirWay() <= 1 &&
                          _todayDay == clock::now().date() && _todayViewer == currentViewer();
    if (!takeable) {
        _todayCache.reset();
        return;
    }
    const QSet<QString>& named = changes.ids();
    QList<Appointment>& list = *_todayCache;
    // Every named record goes out first, changed or deleted alike. The loop puts back those that
    // still exist, pass the filter and fall on the list's day, so a changed appointment cannot
    // appear twice.
    list.removeIf([&named](const Appointment& a) { return named.contains(a.id); });
    const QString doctor = store.doctorFilter();
    const RecordMap<Appointment>& records = store.records();
    for (const QString& id : std::as_const(named)) {
        const Appointment* a = records.find(id);
        if (!a || !store.isFiltered(*a, doctor)) continue;
        if (a->date.date() != _todayDay) continue;
        // After those dated no later; among equal dates in the store's order.
        const qint64 order = records.orderOf(id);
        // With 09:00 (order 3) and 10:00 (order 5) in the list, a 09:00 of order 4 passes the
        // first, stops at the second and lands between them. If nothing comes later, it goes to
        // the end.
        const auto at = std::find_if(list.begin(), list.end(), [&](const Appointment& b) {
            return a->date < b.date || (!(b.date < a->date) && order < records.orderOf(b.id));
        });
        list.insert(at, *a);
    }
}

double DashboardController::paymentsToday() const {
    double sum = 0;
    for (const Appointment& a : todayAppointments()) {
        // Done appointments paid 50 and 20 and an open one paid 30 give 70.
        if (a.isDone) sum += a.paid;
    }
    return sum;
}

int DashboardController::newPatientsToday() const {
    int count = 0;
    for (const Appointment& a : todayAppointments()) {
        const Patient* patient = a.findPatient();
        if (!patient) continue;
        // A patient with two appointments today counts once at most, since only one id can be the
        // first.
        if (patient->firstAppointmentId() == a.id) ++count;
    }
    return count;
}

DashboardController& dashboardCtrl() {
    static DashboardController instance;
    return instance;
}

}  // namespace kalvo

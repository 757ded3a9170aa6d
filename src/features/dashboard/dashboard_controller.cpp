#include "features/dashboard/dashboard_controller.h"

#include <algorithm>

#include "core/current_user.h"
#include "features/appointments/appointments.h"
#include "features/patients/patient.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

void byDate(QList<Appointment>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Appointment& a, const Appointment& b) { return a.date < b.date; });
}

}  // namespace

DashboardController::DashboardController() {
    appointments().observableDict.observe(ObserverKey::named(this, "DashboardController::todayCache"),
                                          [this](const DictEvents&) { _todayCache.reset(); });
    currentUserChanges().observe(ObserverKey::named(this, "DashboardController::currentUser"),
                                 [this](const int&) { _todayCache.reset(); });
}

DashboardController::~DashboardController() {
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

const QList<Appointment>& DashboardController::todayAppointments() const {
    // Read before the log-in's notification arrives, the cache may still
    // be the previous user's.
    const Viewer viewer = currentViewer();
    if (!_todayCache || !(_todayViewer == viewer)) {
        const int today = clock::now().date().day();
        QList<Appointment> out;
        for (const Appointment& a : thisMonthAppointments()) {
            if (a.date.date().day() == today) out.push_back(a);
        }
        _todayCache = std::move(out);
        _todayViewer = viewer;
    }
    return *_todayCache;
}

double DashboardController::paymentsToday() const {
    double sum = 0;
    for (const Appointment& a : todayAppointments()) {
        if (a.isDone) sum += a.paid;
    }
    return sum;
}

int DashboardController::newPatientsToday() const {
    int count = 0;
    for (const Appointment& a : todayAppointments()) {
        const Patient* patient = a.findPatient();
        if (!patient) continue;
        if (patient->firstAppointmentId() == a.id) ++count;
    }
    return count;
}

DashboardController& dashboardCtrl() {
    static DashboardController instance;
    return instance;
}

}  // namespace kalvo

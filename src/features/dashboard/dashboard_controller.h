// DashboardController (dashboardCtrl): today's figures of the dashboard
// (today's appointments, the payments of those done, the patients seen for
// the first time) and the chart tab last chosen. Today's appointments are
// kept until another user, or the same user under another doctor filter,
// reads them; they are not dropped at midnight. A notice of the
// appointments store that names its records changes just those in the
// kept list, on the day it was made; any other drops it.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/observable.h"
#include "core/observable_dict.h"
#include "features/appointments/appointment.h"

namespace kalvo {

class DashboardController {
public:
    DashboardController();
    ~DashboardController();
    DashboardController(const DashboardController&) = delete;
    DashboardController& operator=(const DashboardController&) = delete;

    // 0 appointments, 1 payments.
    ObservableState<int> selectedTab{0};

    // The filtered appointments of the current month, earliest first.
    QList<Appointment> thisMonthAppointments() const;
    // Those of today, earliest first.
    const QList<Appointment>& todayAppointments() const;
    // The paid amounts of today's done appointments.
    double paymentsToday() const;
    // Today's appointments that are their patient's first.
    int newPatientsToday() const;
    // How many times today's list was made from the whole store.
    int todayListsMade() const { return _todayListsMade; }

private:
    // Whose today's appointments the cache holds.
    struct Viewer {
        QString user;
        QString doctorFilter;
        bool operator==(const Viewer&) const = default;
    };
    static Viewer currentViewer();
    void takeChanges(const DictEvents& events);

    mutable std::optional<QList<Appointment>> _todayCache;
    mutable Viewer _todayViewer;
    mutable QDate _todayDay;
    mutable int _todayListsMade = 0;
};

DashboardController& dashboardCtrl();

}  // namespace kalvo

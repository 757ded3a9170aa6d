/*
 * Shows a doctor's upcoming appointments in a column of three widgets: the "none" bar, the card
 * list and the load failure. redraw() decides between them and leaves exactly one visible. The
 * constructor makes all three before it calls follow(), because redraw() uses each of them.
 */
#include "features/doctors/doctor_appointments_tab.h"

#include <QVBoxLayout>

#include "common_widgets/feed_follower.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/store_load_failure.h"
#include "features/appointments/appointment_card_list.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctor.h"
#include "services/localization/localization.h"

namespace kalvo {

DoctorAppointmentsTab::DoctorAppointmentsTab(const Doctor& doctor, Appointments& appointmentsStore,
                                             ObservableState<bool>& archivedShown, QWidget* parent)
    : QWidget(parent), _doctor(doctor) {
    setObjectName(QStringLiteral("upcomingAppointments"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);

    _empty = new InfoBar(this);
    _empty->setObjectName(QStringLiteral("noUpcomingAppointments"));
    _empty->setSeverity(InfoBar::Severity::info);
    _empty->setTitle(txt(QStringLiteral("noUpcomingAppointmentsForThisDoctor")));
    column->addWidget(_empty);

    _list = new AppointmentCardList({AppointmentSections::doctors}, &DoctorAppointmentsTab::gapText, this);
    column->addWidget(_list);
    _failure = new StoreLoadFailure({StoreLoad::of(appointmentsStore)}, this);
    column->addWidget(_failure);
    column->addStretch(1);

    // The load error is followed besides the store itself, since redraw() chooses the visible
    // widget by it.
    _follow = follow(this, {appointmentsStore, appointmentsStore.loadError, archivedShown}, [this] { redraw(); });
}

QString DoctorAppointmentsTab::gapText(qint64 days) {
    return QStringLiteral("after ") + QString::number(days) + QStringLiteral(" day") +
           (days >= 2 ? QStringLiteral("s") : QString());
}

void DoctorAppointmentsTab::redraw() {
    // Appointments that could not be read are not "none upcoming".
    const bool failed = !firstLoadFailure(_failure->loads()).isEmpty();
    _failure->setVisible(failed);
    // After a failed load the doctor is not asked at all, and the empty list stands in for the
    // answer.
    const QList<Appointment> upcoming = failed ? QList<Appointment>() : _doctor.upcomingAppointments();
    _empty->setVisible(!failed && upcoming.isEmpty());
    _list->setVisible(!failed && !upcoming.isEmpty());
    // Done even while the list is hidden, so that cards from an earlier redraw do not stay in it.
    _list->setAppointments(upcoming);
}

}  // namespace kalvo

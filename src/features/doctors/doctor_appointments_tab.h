// DoctorAppointmentsTab: the second tab of a doctor's panel: the doctor's
// upcoming appointments as cards, earliest first, without the doctors
// section, each but the last with the days to the next one in fixed English
// words; an information bar while there are none. It redraws whenever the
// appointments change or archived records are shown or hidden.
#pragma once

#include <QString>
#include <QWidget>

#include "core/observable.h"
#include "features/doctors/doctor.h"

namespace kalvo {

class AppointmentCardList;
class Appointments;
class FeedFollower;
class InfoBar;
class StoreLoadFailure;

class DoctorAppointmentsTab : public QWidget {
    Q_OBJECT
public:
    // The appointments store and the archive switch outlive the tab.
    DoctorAppointmentsTab(const Doctor& doctor, Appointments& appointments, ObservableState<bool>& showArchived,
                          QWidget* parent = nullptr);

    // "after 1 day", "after 2 days": the same words in every language.
    static QString gapText(qint64 days);

    InfoBar* emptyBar() const { return _empty; }
    AppointmentCardList* list() const { return _list; }

private:
    void redraw();

    // Its appointments follow its id alone.
    const Doctor _doctor;
    InfoBar* _empty;
    AppointmentCardList* _list;
    StoreLoadFailure* _failure;
    FeedFollower* _follow;
};

}  // namespace kalvo

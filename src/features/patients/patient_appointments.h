// The appointments tab of the patient panel: the patient's appointments as
// numbered cards from the oldest to the newest with the days between
// consecutive visits, a divider and, for every role but "secretary", the
// payment summary of the done appointments. It draws again whenever the
// appointments or the show-archived switch change.
#pragma once

#include <QWidget>

#include "features/patients/patient.h"

class QVBoxLayout;

namespace kalvo {

class AppointmentCardList;
class InfoBar;

class PatientAppointments : public QWidget {
    Q_OBJECT
public:
    // `patient` is the panel's working copy; only its id is read, so the
    // tab shows what the appointments store holds for the patient.
    explicit PatientAppointments(const Patient& patient, QWidget* parent = nullptr);

    // "after" N "day"/"days", in the interface language.
    static QString gapText(qint64 days);

    // Parts as drawn now, for tests: null when not shown.
    AppointmentCardList* cardList() const { return _cards; }
    InfoBar* emptyBar() const { return _empty; }
    QWidget* divider() const { return _divider; }
    QWidget* paymentSummary() const { return _summary; }

private:
    void redraw();
    QWidget* buildSummary();

    const Patient& _patient;
    QVBoxLayout* _column;
    AppointmentCardList* _cards = nullptr;
    InfoBar* _empty = nullptr;
    QWidget* _divider = nullptr;
    QWidget* _summary = nullptr;
};

}  // namespace kalvo

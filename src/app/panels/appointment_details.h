// AppointmentDetails: the first tab of the appointment panel. It edits the
// panel's working copy: the patient (with a button that starts a new
// patient while there is none), the doctors, the date with a warning when
// no chosen doctor is on duty that weekday, the time of day and the notes
// before the visit. Every change goes into the copy at once.
#pragma once

#include <QWidget>
#include <functional>

#include "features/appointments/appointment.h"

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;

namespace kalvo {

class DateTimePicker;
class InfoBar;
class OperatorsPicker;
class PatientPicker;

class AppointmentDetails : public QWidget {
    Q_OBJECT
public:
    // `appointment` is the panel's working copy and outlives the tab;
    // `onNewPatient` runs when "New Patient" is pressed.
    AppointmentDetails(Appointment& appointment, std::function<void()> onNewPatient, QWidget* parent = nullptr);

    // Whether the duty-day warning applies: some chosen doctor exists and
    // none of those is on duty on the date's weekday (also when they have
    // no duty days at all).
    static bool showsAvailabilityWarning(const Appointment& appointment);
    // The date of `date`'s day with `old`'s hour and minute, and the
    // reverse; seconds and fractions are 0.
    static QDateTime withDay(const QDateTime& old, const QDateTime& picked);
    static QDateTime withTime(const QDateTime& old, const QDateTime& picked);

    PatientPicker* patientPicker() const { return _patient; }
    QPushButton* newPatientButton() const { return _newPatient; }
    OperatorsPicker* operatorsPicker() const { return _doctors; }
    DateTimePicker* datePicker() const { return _date; }
    DateTimePicker* timePicker() const { return _time; }
    InfoBar* availabilityWarning() const { return _warning; }
    QPlainTextEdit* preOpNotes() const { return _notes; }

private:
    void rebuildPatientField();
    void refreshWarning();

    Appointment& _appointment;
    std::function<void()> _onNewPatient;
    QHBoxLayout* _patientRow = nullptr;
    PatientPicker* _patient = nullptr;
    QPushButton* _newPatient = nullptr;
    OperatorsPicker* _doctors = nullptr;
    DateTimePicker* _date = nullptr;
    InfoBar* _warning = nullptr;
    DateTimePicker* _time = nullptr;
    QPlainTextEdit* _notes = nullptr;
};

}  // namespace kalvo

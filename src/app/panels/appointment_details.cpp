/*
 * Builds the form's fields from top to bottom and ties each to the panel's working copy: a field
 * is filled from the copy once, and its change callback writes straight back. Changes of doctors,
 * date or time then run refreshWarning, which derives the warning from the copy alone. The patient
 * field works differently, since a new choice replaces the picker itself through
 * rebuildPatientField. Changes made to the copy from elsewhere do not reach the fields already
 * built, so the tab has to be built again to show them.
 */
#include "app/panels/appointment_details.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/date_time_picker.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "features/appointments/appointment_form.h"
#include "features/doctors/operators_picker.h"
#include "features/patients/patient_picker.h"
#include "services/localization/localization.h"

namespace kalvo {

using appointment_form::addField;

AppointmentDetails::AppointmentDetails(Appointment& appointment, std::function<void()> onNewPatient,
                                       QWidget* parent)
    : QWidget(parent), _appointment(appointment), _onNewPatient(std::move(onNewPatient)) {
    setObjectName(QStringLiteral("appointmentDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* patientBox = new QWidget;
    _patientRow = new QHBoxLayout(patientBox);
    _patientRow->setContentsMargins(0, 0, 0, 0);
    _patientRow->setSpacing(appointment_form::kGap);
    _newPatient = new QPushButton(Icons::icon(QStringLiteral("add")), txt(QStringLiteral("newPatient")), patientBox);
    _newPatient->setObjectName(QStringLiteral("newPatientButton"));
    // The callback may be empty, in which case a press does nothing.
    connect(_newPatient, &QPushButton::clicked, this, [this] {
        if (_onNewPatient) _onNewPatient();
    });
    _patientRow->addWidget(_newPatient, 0, Qt::AlignTop);
    addField(column, QStringLiteral("patient"), patientBox);
    // Has to follow the creation of the row and the button, because it inserts the picker into the
    // one and sets the visibility of the other.
    rebuildPatientField();

    // The callback reaches _warning, which is still null at this point, so it may run only once
    // the constructor has got past creating the warning.
    _doctors = new OperatorsPicker(_appointment.operatorsIDs, [this](const QStringList& ids) {
        _appointment.operatorsIDs = ids;
        refreshWarning();
    });
    addField(column, QStringLiteral("doctors"), _doctors);

    auto* dateBox = new QWidget;
    auto* dateColumn = new QVBoxLayout(dateBox);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    dateColumn->setSpacing(5);
    DateTimePicker::Parameters date;
    date.value = _appointment.date;
    date.format = QStringLiteral("d MMMM yyyy");
    date.buttonText = txt(QStringLiteral("changeDate"));
    date.buttonIcon = QStringLiteral("calendar");
    date.key = QStringLiteral("fieldAppointmentDate");
    // The picked value supplies only the day. The hour and minute come from the copy as it is now,
    // so a time changed since this picker was built is not lost.
    date.onChange = [this](const QDateTime& picked) {
        _appointment.date = withDay(_appointment.date, picked);
        refreshWarning();
    };
    _date = new DateTimePicker(std::move(date), dateBox);
    dateColumn->addWidget(_date);
    _warning = new InfoBar(dateBox);
    _warning->setObjectName(QStringLiteral("doctorNotAvailableWarning"));
    _warning->setSeverity(InfoBar::Severity::warning);
    // The user cannot dismiss it, as its visibility belongs to refreshWarning, which sets it again
    // after each relevant change.
    _warning->setClosable(false);
    _warning->setTitle(txt(QStringLiteral("attention")));
    _warning->setMessage(txt(QStringLiteral("doctorNotAvailable")));
    dateColumn->addWidget(_warning);
    addField(column, QStringLiteral("date"), dateBox);

    DateTimePicker::Parameters time;
    // Both pickers start from the same date value, and each writes back only its own half of it.
    time.value = _appointment.date;
    time.pickTime = true;
    time.format = QStringLiteral("hh:mm a");
    time.buttonText = txt(QStringLiteral("changeTime"));
    time.buttonIcon = QStringLiteral("calendar");
    time.key = QStringLiteral("fieldAppointmentTime");
    time.onChange = [this](const QDateTime& picked) {
        _appointment.date = withTime(_appointment.date, picked);
        refreshWarning();
    };
    _time = new DateTimePicker(std::move(time));
    addField(column, QStringLiteral("time"), _time);

    _notes = appointment_form::notesBox(QStringLiteral("fieldAppointmentPreOpNotes"),
                                        QStringLiteral("preOperativeNotes"), _appointment.preOpNotes);
    // Connected after the box has been built with the stored notes, so only later edits write to
    // the copy.
    connect(_notes, &QPlainTextEdit::textChanged, this, [this] { _appointment.preOpNotes = _notes->toPlainText(); });
    addField(column, QStringLiteral("preOperativeNotes"), _notes);

    // Sets the warning's first state, now that the widget exists; afterwards the change callbacks
    // keep it current.
    refreshWarning();
}

bool AppointmentDetails::showsAvailabilityWarning(const Appointment& appointment) {
    // Doctors the store does not hold neither show nor hide it.
    if (appointment.operators().isEmpty()) return false;
    // Qt counts weekdays from 1 for Monday to 7 for Sunday, and the duty days are compared in that
    // numbering. For a Wednesday the test looks for 3: duty days 1 and 2 give true and show the
    // warning, while 1 and 3 give false.
    return !appointment.availableWeekDays().contains(appointment.date.date().dayOfWeek());
}

QDateTime AppointmentDetails::withDay(const QDateTime& old, const QDateTime& picked) {
    // With 3 May 14:30:25 as the old value and 10 May 09:00 picked, the result is 10 May 14:30:00.
    // The two-argument QTime is what sets the seconds to 0.
    return QDateTime(picked.date(), QTime(old.time().hour(), old.time().minute()));
}

QDateTime AppointmentDetails::withTime(const QDateTime& old, const QDateTime& picked) {
    // Only the hour and minute: the time picker's own day may be stale.
    return QDateTime(old.date(), QTime(picked.time().hour(), picked.time().minute()));
}

// Runs once from the constructor and again from the picker's own callback, so it can be entered
// while the old picker is still on the call stack.
void AppointmentDetails::rebuildPatientField() {
    // Built afresh from the copy's patient, so the chip is always the one
    // the copy holds; the old picker may be reporting right now.
    if (_patient) {
        // Hidden at once, so that old and new picker are not both seen until the event loop
        // carries out the deferred deletion. Deleting it directly would destroy the object whose
        // callback is running.
        _patient->hide();
        _patient->deleteLater();
    }
    // The copy is updated before the rebuild, because the new picker and the button's visibility
    // are both read from it. A cleared choice arrives as an empty optional and brings the button
    // back.
    _patient = new PatientPicker(_appointment.patientID, [this](const std::optional<QString>& id) {
        _appointment.patientID = id;
        rebuildPatientField();
    });
    // Index 0 keeps the picker in front of the button, and stretch 1 gives it the width the
    // button, added with stretch 0, leaves over.
    _patientRow->insertWidget(0, _patient, 1);
    // Only while the copy names no patient (a blank id names none, as the
    // save's rule has it): a patient deleted since shows no chip, yet the
    // appointment still names it.
    _newPatient->setVisible(_appointment.patientID.value_or(QString()).trimmed().isEmpty());
}

void AppointmentDetails::refreshWarning() { _warning->setVisible(showsAvailabilityWarning(_appointment)); }

}  // namespace kalvo

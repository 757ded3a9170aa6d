// The bar under a patient's or a doctor's appointment list: a button that
// starts a new appointment preset with that patient or doctor, and the
// switch that shows archived records.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "features/appointments/appointment.h"

class QPushButton;

namespace kalvo {

class AppointmentsListFooter : public QWidget {
    Q_OBJECT
public:
    AppointmentsListFooter(std::optional<QString> patientID, std::optional<QString> doctorID,
                           QWidget* parent = nullptr);

    // A new appointment with every default but the given patient and doctor.
    static Appointment newAppointment(const std::optional<QString>& patientID, const std::optional<QString>& doctorID);

    QPushButton* addButton() const { return _add; }

private:
    QPushButton* _add;
};

}  // namespace kalvo

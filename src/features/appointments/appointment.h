// Appointment: one visit of a patient: the treating doctors, the patient,
// date and time, notes before and after, prescription lines, price and
// amount paid, photo names, whether it is done, and one tooth entry per
// treated tooth. Dates are stored in milliseconds; a stored number below
// 10^12 is read as minutes.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

#include "core/model.h"
#include "features/appointments/appointment_tooth_entry.h"
#include "features/doctors/doctor.h"

namespace kalvo {

class Patient;

class Appointment : public Model {
public:
    Appointment();

    // Snake-case keys first, then camel case (Algorithms of the record).
    static Appointment fromJson(const Json& map);
    // A table row: the same, but "date" is milliseconds whatever its size.
    static Appointment fromRow(const Json& map);

    QStringList operatorsIDs;
    std::optional<QString> patientID;
    QString preOpNotes;
    QString postOpNotes;
    QStringList prescriptions;
    double price = 0;
    double paid = 0;
    QStringList imgs;
    // Local date and time.
    QDateTime date;
    bool isDone = false;
    ToothEntryList toothEntries;

    // Sparse: "date" always, the rest when it differs from a new
    // appointment; never "title".
    Json toJson() const override;
    // Every column but "notes"; "time" is "HH:mm" local and not read back.
    Json toDatabaseJson() override;

    // The patient's name; "  " without a patient or name.
    QString title() const override;
    // The first photo; none without photos.
    std::optional<QString> avatar() const override;
    // Not for administrators; otherwise locked when every doctor is.
    bool locked() const override;

    // The patient of `patientID`, none when absent, "" or unknown. The
    // pointer form stays valid until the patients store next changes.
    const Patient* findPatient() const;
    std::optional<Patient> patient() const;
    // The doctors of `operatorsIDs` that exist, in the ids' order.
    QList<Doctor> operators() const;

    // Not done and at least one whole day in the past on the wall clock.
    bool isMissed() const;
    // Weekdays (Monday 1 .. Sunday 7) on which any doctor is on duty; a
    // day name outside allDays() gives 0.
    QSet<int> availableWeekDays() const;
    double paymentDifference() const;
    // The distinct non-empty statuses, sorted by character codes, ", ".
    QString proceduresSummary() const;
    // The same statuses as a list, in the same order.
    QStringList procedureStatuses() const;
    QString subtitleLine1() const;
    QString subtitleLine2() const;

    bool operator==(const Appointment&) const = default;

private:
    // The date comes from the map, or from the clock only when it has none
    // (reading the local time is costly over a whole table).
    explicit Appointment(Reading reading) : Model(reading) {}
    static Appointment read(const Json& map, qint64 millisecondDatesFrom);
};

}  // namespace kalvo

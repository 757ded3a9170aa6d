// Labwork: an order placed with a dental laboratory for a patient: what is
// ordered, the laboratory and its phone number, price, whether it is paid
// and delivered, and the doctors concerned. Its title is its date.
#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

#include "core/model.h"
#include "features/doctors/doctor.h"

namespace kalvo {

class Patient;

class Labwork : public Model {
public:
    Labwork();

    // Camel case first. Doctors: "operatorsIDs", "operators_ids", else a
    // non-empty "doctor_id" as a one-element list.
    static Labwork fromJson(const Json& map);
    // A table row: the same, but "date" is milliseconds whatever its size.
    static Labwork fromRow(const Json& map);

    QStringList operatorsIDs;
    std::optional<QString> patientID;
    QString note;
    bool paid = false;
    double price = 0;
    QDateTime date;
    QString lab;
    QString phoneNumber;
    bool delivered = false;

    // Sparse, camel case; "date" always, in whole hours (rounded down).
    Json toJson() const override;
    // "doctor_id" is the first doctor (or null), "locked" always 0; price,
    // laboratory, phone number and all doctors in columns of their own.
    Json toDatabaseJson() override;

    // The date as "yyyy-MM-dd".
    QString title() const override;
    // "Laboratory", "Month", "Patient", "Paid", "doctors".
    LabelMap labels() const override;
    bool locked() const override;
    QList<Doctor> operators() const;
    // The order's patient, none when absent, "" or unknown; never creates one.
    const Patient* findPatient() const;
    std::optional<Patient> patient() const;

    bool operator==(const Labwork&) const = default;

private:
    // The date comes from the map, or from the clock only when it has none.
    explicit Labwork(Reading reading) : Model(reading) {}
    static Labwork read(const Json& map, qint64 millisecondDatesFrom);
};

}  // namespace kalvo

// Expense: a receipt of the clinic: what was bought (one item per line),
// from whom, for how much, whether it is paid, tags and the doctors it
// concerns. Its title is its date.
#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

#include "core/model.h"
#include "features/doctors/doctor.h"

namespace kalvo {

class Expense : public Model {
public:
    Expense();

    // "note" then "description", "paid" then "locked", "phoneNumber" then
    // "phone_number", "operatorsIDs" then "operators_ids".
    static Expense fromJson(const Json& map);
    // A table row: the same, but "date" is milliseconds whatever its size.
    static Expense fromRow(const Json& map);

    QString note;
    double amount = 0;
    bool paid = false;
    QDateTime date;
    QString issuer;
    QString phoneNumber;
    QStringList items;
    QStringList tags;
    QStringList operatorsIDs;

    // Sparse, camel case; "date" always, in whole hours (rounded down).
    Json toJson() const override;
    // "date" in milliseconds, the note as "description", paid as "locked",
    // and the issuer, phone number, tags and doctors in their own columns.
    Json toDatabaseJson() override;

    // The date as "yyyy-MM-dd".
    QString title() const override;
    // "issuer", "status", "month", "amount", then the tags.
    LabelMap labels() const override;
    bool locked() const override;
    QList<Doctor> operators() const;

    bool operator==(const Expense&) const = default;

private:
    // The date comes from the map, or from the clock only when it has none.
    explicit Expense(Reading reading) : Model(reading) {}
    static Expense read(const Json& map, qint64 millisecondDatesFrom);
};

}  // namespace kalvo

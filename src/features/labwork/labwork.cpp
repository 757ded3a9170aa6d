#include "features/labwork/labwork.h"

#include "features/dated_forms/dated_record.h"
#include "features/patients/patient.h"
#include "features/wiring/record_context.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

void readTextField(const Json& map, std::initializer_list<const char*> keys, QString& field) {
    if (const Json* v = firstValue(map, keys)) field = readText(*v, *keys.begin());
}

}  // namespace

Labwork::Labwork() : date(clock::now()) {}

Labwork Labwork::fromJson(const Json& map) { return read(map, dated_record::kMillisecondDatesFrom); }

Labwork Labwork::fromRow(const Json& map) { return read(map, kAllDatesInMilliseconds); }

Labwork Labwork::read(const Json& map, qint64 millisecondDatesFrom) {
    Labwork l{Reading{}};
    l.readBase(map);
    l.setTitle(QString());  // the title is the date; a stored one plays no part
    if (const Json* v = firstValue(map, {"operatorsIDs", "operators_ids"})) {
        l.operatorsIDs = readTextList(*v, "operatorsIDs").value_or(l.operatorsIDs);
    } else if (const Json* doctor = firstValue(map, {"doctor_id"});
               doctor && doctor->is_string() && !doctor->get_ref<const std::string&>().empty()) {
        l.operatorsIDs = {qtext(*doctor)};
    }
    if (const Json* v = firstValue(map, {"patientID", "patient_id"})) l.patientID = readText(*v, "patientID");
    readTextField(map, {"note", "description"}, l.note);
    l.paid = readFlag(firstValue(map, {"paid"}), false);
    if (const Json* v = firstValue(map, {"price"})) l.price = readNumericText(*v, "price");
    if (const QDateTime date = dated_record::readDate(map, millisecondDatesFrom); date.isValid())
        l.date = date;
    else
        l.date = clock::now();
    readTextField(map, {"lab"}, l.lab);
    readTextField(map, {"phoneNumber", "phone_number"}, l.phoneNumber);
    l.delivered = readFlag(firstValue(map, {"delivered"}), false);
    return l;
}

Model::Json Labwork::toJson() const {
    Json out = Model::toJson();
    if (!operatorsIDs.isEmpty()) out["operatorsIDs"] = jlist(operatorsIDs);
    if (patientID) out["patientID"] = patientID->toStdString();
    if (!note.isEmpty()) out["note"] = note.toStdString();
    if (price != 0) out["price"] = price;
    if (paid) out["paid"] = true;
    out["date"] = dated_record::jsonHours(date);
    if (!lab.isEmpty()) out["lab"] = lab.toStdString();
    if (!phoneNumber.isEmpty()) out["phoneNumber"] = phoneNumber.toStdString();
    if (delivered) out["delivered"] = true;
    return out;
}

Model::Json Labwork::toDatabaseJson() {
    Json row = baseRow();
    row["patient_id"] = patientID.value_or(QString()).toStdString();
    row["doctor_id"] = operatorsIDs.isEmpty() ? Json() : Json(operatorsIDs.first().toStdString());
    row["date"] = date.toMSecsSinceEpoch();
    row["description"] = note.toStdString();
    row["delivered"] = delivered;
    row["paid"] = paid;
    row["locked"] = 0;
    for (const char* key : {"operatorsIDs", "patientID", "note", "price", "lab", "phoneNumber", "title"})
        row.erase(key);
    // Kept in columns of their own, so a reloaded order keeps them.
    row["price"] = price;
    row["lab"] = lab.toStdString();
    row["phone_number"] = phoneNumber.toStdString();
    row["operators_ids"] = jlistText(operatorsIDs);
    return row;
}

QString Labwork::title() const { return dated_record::title(date); }

LabelMap Labwork::labels() const {
    LabelMap out;
    out.insert(QStringLiteral("Laboratory"), lab);
    out.insert(QStringLiteral("Month"), dated_record::month(date));
    const Patient* p = findPatient();
    out.insert(QStringLiteral("Patient"), p ? p->title() : QStringLiteral("Unknown"));
    out.insert(QStringLiteral("Paid"), txt(paid ? QStringLiteral("paid") : QStringLiteral("due")));
    QStringList names;
    for (const Doctor& d : operators()) names << d.title();
    out.insert(QStringLiteral("doctors"), names.join(QStringLiteral(", ")));
    return out;
}

bool Labwork::locked() const { return dated_record::locked(operators()); }

QList<Doctor> Labwork::operators() const { return dated_record::operators(operatorsIDs); }

const Patient* Labwork::findPatient() const {
    if (!patientID || patientID->isEmpty()) return nullptr;
    return RecordContext::findPatient(*patientID);
}

std::optional<Patient> Labwork::patient() const {
    const Patient* p = findPatient();
    return p ? std::optional<Patient>(*p) : std::nullopt;
}

}  // namespace kalvo

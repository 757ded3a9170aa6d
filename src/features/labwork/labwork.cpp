#include "features/labwork/labwork.h"

#include "features/dated_forms/dated_labels.h"
#include "features/dated_forms/dated_record.h"
#include "features/patients/patient.h"
#include "features/wiring/record_context.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

// The doctors as a list or its JSON text; a row written before they had a
// column names its one doctor in "doctor_id".
struct Operators : fields::codec::TextList {
    static void absentFrom(QStringList& f, const Json& map, const fields::ReadOptions&) {
        const Json* doctor = firstValue(map, {"doctor_id"});
        if (doctor && doctor->is_string() && !doctor->get_ref<const std::string&>().empty()) f = {qtext(*doctor)};
    }
};

// The patient's name, "Unknown" for none or one not found.
struct PatientName {
    static void write(const std::optional<QString>& id, const char* key, LabelMap& out) {
        const Patient* p = id && !id->isEmpty() ? RecordContext::findPatient(*id) : nullptr;
        out.insert(QLatin1String(key), p ? p->title() : QStringLiteral("Unknown"));
    }
};

// The doctors' names, in order.
struct DoctorNames {
    static void write(const QStringList& ids, const char* key, LabelMap& out) {
        QStringList names;
        for (const Doctor& d : dated_record::operators(ids)) names << d.title();
        out.insert(QLatin1String(key), names.join(QStringLiteral(", ")));
    }
};

using fields::addedColumn;
using fields::column;
using fields::field;
using namespace fields::codec;
using dated_record::shown::Month;
using dated_record::shown::PaidOrDue;

// The labwork table: the note is kept as "description", the first doctor
// as "doctor_id" and "locked" is always 0; the price, laboratory, phone
// number and all doctors have columns added at open. The JSON form has an
// order of its own; the LAN carries no lab orders. The list labels: the
// laboratory, the month, the patient, whether paid and the doctors.
const fields::RecordFields<Labwork> kFields(
    QStringLiteral("labwork"),
    {
        fields::idColumn<Labwork>("TEXT PRIMARY KEY"),
        field<&Labwork::patientID, OptionalText, PatientName>({"patientID", "patient_id"}, column("patient_id", "TEXT"),
                                                              1, {"Patient", 2}),
        fields::derived<Labwork>(column("doctor_id", "TEXT"),
                                 [](const Labwork& l) {
                                     return l.operatorsIDs.isEmpty() ? Json()
                                                                     : Json(l.operatorsIDs.first().toStdString());
                                 }),
        field<&Labwork::date, dated_record::DatedDate, Month>({"date"}, "INTEGER NOT NULL", {}, 5,
                                                              {"Month", 1}),
        field<&Labwork::note, Text>({"note", "description"}, column("description", "TEXT"), 2),
        field<&Labwork::delivered, Flag>({"delivered"}, "INTEGER DEFAULT 0", {}, 8),
        field<&Labwork::paid, Flag, PaidOrDue>({"paid"}, "INTEGER DEFAULT 0", {}, 4, {"Paid", 3}),
        fields::derived<Labwork>(column("locked", "INTEGER DEFAULT 0"), [](const Labwork&) { return Json(0); }),
        fields::archivedColumn<Labwork>("INTEGER DEFAULT 0"),
        fields::createdAtColumn<Labwork>("INTEGER NOT NULL"),
        fields::updatedAtColumn<Labwork>("INTEGER NOT NULL"),
        field<&Labwork::price, Number>({"price"}, addedColumn("price", "REAL"), 3),
        field<&Labwork::lab, Text, fields::shown::AsIs>({"lab"}, addedColumn("lab", "TEXT"), 6, {"Laboratory", 0}),
        field<&Labwork::phoneNumber, Text>({"phoneNumber", "phone_number"}, addedColumn("phone_number", "TEXT"), 7),
        field<&Labwork::operatorsIDs, Operators, DoctorNames>({"operatorsIDs", "operators_ids"},
                                                              addedColumn("operators_ids", "TEXT"), 0, {"doctors", 4}),
    },
    QStringLiteral(
        "FOREIGN KEY (patient_id) REFERENCES patients (id), FOREIGN KEY (doctor_id) REFERENCES doctors (id)"));

}  // namespace

Labwork::Labwork() : date(clock::now()) {}

Labwork Labwork::fromJson(const Json& map) { return read(map, dated_record::kMillisecondDatesFrom); }

Labwork Labwork::fromRow(const Json& map) { return read(map, kAllDatesInMilliseconds); }

Labwork Labwork::read(const Json& map, qint64 millisecondDatesFrom) {
    return kFields.read(Labwork{Reading{}}, map, {millisecondDatesFrom}, [&map](Labwork& l) {
        l.readBase(map);
        l.setTitle(QString());  // the title is the date; a stored one plays no part
    });
}

Model::Json Labwork::toJson() const { return kFields.withFields(*this, Model::toJson()); }

Model::Json Labwork::toDatabaseJson() {
    stamp();
    return kFields.row(*this);
}

QString Labwork::title() const { return dated_record::title(date); }

LabelMap Labwork::labels() const { return kFields.labels(*this); }

bool Labwork::locked() const { return lockedByDoctors(operatorsIDs); }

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

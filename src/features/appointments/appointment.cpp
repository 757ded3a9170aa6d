#include "features/appointments/appointment.h"

#include <algorithm>
#include <cmath>

#include "core/current_user.h"
#include "features/patients/patient.h"
#include "utils/clock.h"
#include "utils/wall_clock_days.h"

namespace kalvo {

namespace {

constexpr qint64 kMinuteMs = 60'000;
// Stored dates from here on are milliseconds; below it, minutes.
constexpr qint64 kMillisecondDatesFrom = 1'000'000'000'000LL;

QList<AppointmentToothEntry> entriesOf(const Json& list) {
    QList<AppointmentToothEntry> out;
    // Exactly the room the entries need: grown one by one, a list of three
    // kept room for four, in every appointment of the table.
    out.reserve(qsizetype(list.size()));
    for (const auto& element : list) {
        if (element.is_object()) out.push_back(AppointmentToothEntry::fromJson(element));
    }
    return out;
}

// Stored text that does not read gives no entries, silently.
QList<AppointmentToothEntry> entriesOfText(const std::string& text) {
    try {
        const Json decoded = Json::parse(text, nullptr, false);
        if (decoded.is_array()) return entriesOf(decoded);
    } catch (const std::exception&) {
    }
    return {};
}

Json entriesJson(const QList<AppointmentToothEntry>& entries) {
    Json out = Json::array();
    for (const auto& e : entries) out.push_back(e.toJson());
    return out;
}

}  // namespace

Appointment::Appointment() : date(clock::now()) {}

Appointment Appointment::fromJson(const Json& map) { return read(map, kMillisecondDatesFrom); }

Appointment Appointment::fromRow(const Json& map) { return read(map, kAllDatesInMilliseconds); }

Appointment Appointment::read(const Json& map, qint64 millisecondDatesFrom) {
    Appointment a{Reading{}};
    a.readBase(map);
    a.setTitle(QString());  // the title is computed; a stored one plays no part
    if (const Json* v = firstValue(map, {"operators_ids", "operatorsIDs"}))
        a.operatorsIDs = readRepeatedTextList(*v, "operators_ids").value_or(a.operatorsIDs);
    if (const Json* v = firstValue(map, {"prescriptions"}))
        a.prescriptions = readRepeatedTextList(*v, "prescriptions").value_or(a.prescriptions);
    if (const Json* v = firstValue(map, {"imgs"})) a.imgs = readTextList(*v, "imgs").value_or(a.imgs);
    if (const Json* v = firstValue(map, {"patient_id", "patientID"})) a.patientID = readText(*v, "patient_id");
    if (const Json* v = firstValue(map, {"pre_op_notes", "preOpNotes"}))
        a.preOpNotes = readRepeatedText(*v, "pre_op_notes");
    if (const Json* v = firstValue(map, {"post_op_notes", "postOpNotes"}))
        a.postOpNotes = readRepeatedText(*v, "post_op_notes");
    if (const Json* v = firstValue(map, {"price"})) a.price = readNumericText(*v, "price");
    if (const Json* v = firstValue(map, {"paid"})) a.paid = readNumericText(*v, "paid");
    if (const Json* v = firstValue(map, {"date"}))
        a.date = readDate(*v, "date", millisecondDatesFrom, kMinuteMs);
    else
        a.date = clock::now();
    a.isDone = readStrictFlag(firstValue(map, {"is_done", "isDone"})).value_or(false);
    if (const Json* v = firstValue(map, {"tooth_entries", "toothEntries"})) {
        if (v->is_string()) {
            // Many appointments store the same few entries (one tooth, a
            // common procedure): those read on one thread share one list.
            thread_local RepeatedValues<QList<AppointmentToothEntry>> stored;
            const std::string& text = v->get_ref<const std::string&>();
            a.toothEntries = stored.get(text, [&text] { return entriesOfText(text); });
        } else if (v->is_array()) {
            a.toothEntries = entriesOf(*v);
        }
    }
    return a;
}

Model::Json Appointment::toJson() const {
    Json out = Model::toJson();
    if (!operatorsIDs.isEmpty()) out["operators_ids"] = jlist(operatorsIDs);
    if (!prescriptions.isEmpty()) out["prescriptions"] = jlist(prescriptions);
    if (patientID) out["patient_id"] = patientID->toStdString();
    if (!preOpNotes.isEmpty()) out["pre_op_notes"] = preOpNotes.toStdString();
    if (!postOpNotes.isEmpty()) out["post_op_notes"] = postOpNotes.toStdString();
    if (price != 0) out["price"] = price;
    if (paid != 0) out["paid"] = paid;
    if (!imgs.isEmpty()) out["imgs"] = jlist(imgs);
    if (isDone) out["is_done"] = true;
    out["date"] = date.toMSecsSinceEpoch();
    if (!toothEntries.isEmpty()) out["tooth_entries"] = entriesJson(toothEntries);
    out.erase("title");
    return out;
}

Model::Json Appointment::toDatabaseJson() {
    Json row = baseRow();
    row["patient_id"] = patientID.value_or(QString()).toStdString();
    row["operators_ids"] = jlistText(operatorsIDs);
    row["date"] = date.toMSecsSinceEpoch();
    row["time"] = date.toLocalTime().toString(QStringLiteral("HH:mm")).toStdString();
    row["price"] = price;
    row["paid"] = paid;
    row["prescriptions"] = jlistText(prescriptions);
    row["pre_op_notes"] = preOpNotes.toStdString();
    row["post_op_notes"] = postOpNotes.toStdString();
    row["is_done"] = isDone;
    row["imgs"] = jlistText(imgs);
    row["tooth_entries"] = entriesJson(toothEntries).dump();
    row.erase("title");
    return row;
}

const Patient* Appointment::findPatient() const {
    if (!patientID || patientID->isEmpty()) return nullptr;
    return RecordContext::findPatient(*patientID);
}

std::optional<Patient> Appointment::patient() const {
    const Patient* p = findPatient();
    return p ? std::optional<Patient>(*p) : std::nullopt;
}

QList<Doctor> Appointment::operators() const {
    QList<Doctor> out;
    for (const QString& doctorId : operatorsIDs) {
        if (const Doctor* d = RecordContext::findDoctor(doctorId)) out.push_back(*d);
    }
    return out;
}

QString Appointment::title() const {
    const Patient* p = findPatient();
    const QString name = p ? p->title() : QString();
    return name.isEmpty() ? QStringLiteral("  ") : name;
}

std::optional<QString> Appointment::avatar() const {
    return imgs.isEmpty() ? std::nullopt : std::optional<QString>(imgs.first());
}

bool Appointment::locked() const {
    // Asked for every appointment a list shows: the role first, and the
    // doctors read in place rather than copied.
    if (currentUserInfo().isAdmin()) return false;
    bool anyDoctor = false;
    for (const QString& doctorId : operatorsIDs) {
        const Doctor* d = RecordContext::findDoctor(doctorId);
        if (!d) continue;
        if (!d->locked()) return false;
        anyDoctor = true;
    }
    return anyDoctor;
}

bool Appointment::isMissed() const {
    if (isDone) return false;
    return wall_clock::wholeDaysBetween(date, clock::now()) >= 1;
}

QSet<int> Appointment::availableWeekDays() const {
    QSet<int> days;
    for (const Doctor& d : operators()) {
        for (const QString& day : d.dutyDays) days.insert(int(allDays().indexOf(day)) + 1);
    }
    return days;
}

double Appointment::paymentDifference() const { return std::fabs(paid - price); }

QStringList Appointment::procedureStatuses() const {
    QStringList statuses;
    for (const auto& e : toothEntries) {
        if (!e.status.isEmpty() && !statuses.contains(e.status)) statuses << e.status;
    }
    // QString orders by UTF-16 code units.
    std::sort(statuses.begin(), statuses.end());
    return statuses;
}

QString Appointment::proceduresSummary() const { return procedureStatuses().join(QStringLiteral(", ")); }

QString Appointment::subtitleLine1() const {
    QString line = isDone ? QStringLiteral("\u2714\uFE0F ") : QString();
    return line + (isDone && !postOpNotes.isEmpty() ? postOpNotes : preOpNotes);
}

QString Appointment::subtitleLine2() const {
    if (operatorsIDs.isEmpty()) return QString();
    QStringList names;
    for (const Doctor& d : operators()) names << d.title();
    return QStringLiteral("\U0001F468\u200D\u2695\uFE0F ") + names.join(QStringLiteral(", "));
}

}  // namespace kalvo

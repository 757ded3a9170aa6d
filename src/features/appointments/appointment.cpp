/*
 * Turns appointments into JSON and table rows and back through one field table, kFields, and
 * computes what is shown about them. fromJson() and fromRow() share read() and differ only in the
 * limit that decides how a stored date counts. The codecs above the table handle the two fields
 * with rules of their own, the date and the tooth entries. Patient and doctors are held as ids and
 * looked up through RecordContext at each call, so titles and names reflect the records found at
 * that moment.
 */
#include "features/appointments/appointment.h"

#include <algorithm>
#include <cmath>

#include "core/record_fields.h"
#include "features/patients/patient.h"
#include "utils/clock.h"
#include "utils/wall_clock_days.h"

namespace kalvo {

namespace {

constexpr qint64 kMinuteMs = 60'000;
// Stored dates from here on are milliseconds; below it, minutes.
constexpr qint64 kMillisecondDatesFrom = 1'000'000'000'000LL;

ToothEntryList entriesOf(const Json& list) {
    ToothEntryList out;
    // Exactly the room the entries need: grown one by one, a list of three
    // kept room for four, in every appointment of the table.
    out.reserve(qsizetype(list.size()));
    for (const auto& element : list) {
        // Elements that are not objects are skipped, so the result can be shorter than the stored
        // list.
        if (element.is_object()) out.appendShared(AppointmentToothEntry::fromJson(element));
    }
    return out;
}

// Stored text that does not read gives no entries, silently.
ToothEntryList entriesOfText(const std::string& text) {
    try {
        // With exceptions switched off, malformed text gives a discarded value, which is not an
        // array and so falls through to the empty list. The catch covers what reading the entries
        // themselves may throw.
        const Json decoded = Json::parse(text, nullptr, false);
        if (decoded.is_array()) return entriesOf(decoded);
    } catch (const std::exception&) {
    }
    return {};
}

Json entriesJson(const ToothEntryList& entries) {
    Json out = Json::array();
    for (const auto& e : entries) out.push_back(e.toJson());
    return out;
}

// Dates from here on are milliseconds; below it, minutes; every date of a
// table row is milliseconds.
struct AppointmentDate {
    static void read(QDateTime& f, const Json& v, const char* key, const fields::ReadOptions& options) {
        // A stored 28,000,000 is below the limit of fromJson() and counts as minutes: times 60,000
        // it becomes 1,680,000,000,000 ms, a day in March 2023. A value of 1,680,000,000,000 is
        // above the limit and is taken as it is.
        f = readDate(v, key, options.millisecondDatesFrom, kMinuteMs);
    }
    // Reading the local time is costly over a whole table: only without one.
    static void absent(QDateTime& f, const fields::ReadOptions&) { f = clock::now(); }
    // No date counts as a default, not even the current time that absent() fills in.
    static bool isDefault(const QDateTime&) { return false; }
    static Json json(const QDateTime& f) { return f.toMSecsSinceEpoch(); }
    static Json row(const QDateTime& f) { return f.toMSecsSinceEpoch(); }
};

// The entries as a list or as its JSON text; the row holds the text.
struct ToothEntries {
    static void read(ToothEntryList& f, const Json& v, const char*, const fields::ReadOptions&) {
        // A value that is neither text nor a list, such as null, leaves the field as it was.
        if (v.is_string()) {
            // Many appointments store the same few entries (one tooth, a
            // common procedure): those read on one thread share one list.
            thread_local RepeatedValues<ToothEntryList> stored;
            // Taken by reference, so looking up a repeated text does not copy it first.
            const std::string& text = v.get_ref<const std::string&>();
            f = stored.get(text, [&text] { return entriesOfText(text); });
        } else if (v.is_array()) {
            f = entriesOf(v);
        }
    }
    static bool isDefault(const ToothEntryList& f) { return f.isEmpty(); }
    static Json json(const ToothEntryList& f) { return entriesJson(f); }
    // Written as text, which read() takes back through its string branch.
    static Json row(const ToothEntryList& f) { return entriesJson(f).dump(); }
};

using fields::column;
using fields::field;
using fields::wire;
using namespace fields::codec;
using W = fields::Wire;

// The appointments table; the JSON form has an order of its own. The LAN
// carries every field.
const fields::RecordFields<Appointment> kFields(
    QStringLiteral("appointments"),
    {
        fields::idColumn<Appointment>("TEXT PRIMARY KEY", wire(W::id, 0)),
        field<&Appointment::patientID, OptionalText>({"patient_id", "patientID"}, "TEXT NOT NULL",
                                                     wire("patientId", W::patient, 1), 2),
        field<&Appointment::operatorsIDs, RepeatedTextList>({"operators_ids", "operatorsIDs"}, "TEXT NOT NULL",
                                                            wire("operatorIds", W::idList, 2), 0),
        field<&Appointment::date, AppointmentDate>({"date"}, "INTEGER NOT NULL", wire(W::date, 3), 9),
        fields::derived<Appointment>(column("time", "TEXT NOT NULL", wire(W::time, 4)),
                                     [](const Appointment& a) {
                                         // Worked out from the date in the time zone of the
                                         // computer that writes it, while the date itself is an
                                         // instant: the same appointment can give "09:30" on one
                                         // computer and "10:30" on another.
                                         return Json(
                                             a.date.toLocalTime().toString(QStringLiteral("HH:mm")).toStdString());
                                     }),
        field<&Appointment::price, Number>({"price"}, "REAL DEFAULT 0", wire(W::number, 8), 5),
        field<&Appointment::paid, Number>({"paid"}, "REAL DEFAULT 0", wire(W::number, 9), 6),
        fields::columnOnly<Appointment>(column("notes", "TEXT")),
        field<&Appointment::prescriptions, RepeatedTextList>({"prescriptions"}, "TEXT", wire(W::textList, 7), 1),
        field<&Appointment::preOpNotes, RepeatedText>({"pre_op_notes", "preOpNotes"}, "TEXT",
                                                      wire("preOpNotes", W::preOpNotes, 5), 3),
        field<&Appointment::postOpNotes, RepeatedText>({"post_op_notes", "postOpNotes"}, "TEXT",
                                                       wire("postOpNotes", W::text, 6), 4),
        field<&Appointment::toothEntries, ToothEntries>({"tooth_entries", "toothEntries"}, "TEXT",
                                                        wire("toothEntries", W::toothEntries, 12), 10),
        field<&Appointment::isDone, StrictFlag>({"is_done", "isDone"}, "INTEGER DEFAULT 0",
                                                wire("isDone", W::doneFlag, 11), 8),
        field<&Appointment::imgs, TextList>({"imgs"}, "TEXT", wire(W::nameList, 10), 7),
        fields::archivedColumn<Appointment>("INTEGER DEFAULT 0"),
        fields::createdAtColumn<Appointment>("INTEGER NOT NULL", wire("createdAt", W::createdAt, 14)),
        fields::updatedAtColumn<Appointment>("INTEGER NOT NULL", wire("updatedAt", W::updatedAt, 13)),
    },
    QStringLiteral("FOREIGN KEY (patient_id) REFERENCES patients (id)"));

}  // namespace

Appointment::Appointment() : date(clock::now()) {}

Appointment Appointment::fromJson(const Json& map) { return read(map, kMillisecondDatesFrom); }

// Here no date is scaled: a row's 28,000,000 stays milliseconds and falls on 1 January 1970, where
// fromJson() would read minutes.
Appointment Appointment::fromRow(const Json& map) { return read(map, kAllDatesInMilliseconds); }

Appointment Appointment::read(const Json& map, qint64 millisecondDatesFrom) {
    // Starts from the constructor chosen by Reading{} instead of the default one, which asks the
    // clock for a date that the stored one would then replace.
    return kFields.read(Appointment{Reading{}}, map, {millisecondDatesFrom}, [&map](Appointment& a) {
        a.readBase(map);
        a.setTitle(QString());  // the title is computed; a stored one plays no part
    });
}

Model::Json Appointment::toJson() const {
    Json out = kFields.withFields(*this, Model::toJson());
    // The base class's JSON may carry a title; erasing a key that is not there does nothing.
    out.erase("title");
    return out;
}

Model::Json Appointment::toDatabaseJson() {
    // Stamping comes first so that the row is made from the stamped record. It changes this
    // object, which is why the method is not const, unlike toJson().
    stamp();
    return kFields.row(*this);
}

// Null both when there is no patient id and when no record is found for it; callers must check.
// patient() hands out a copy instead of the pointer.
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
        // Ids without a doctor record are left out, so the result may be shorter than
        // operatorsIDs; the order is kept.
        if (const Doctor* d = RecordContext::findDoctor(doctorId)) out.push_back(*d);
    }
    return out;
}

QString Appointment::title() const {
    const Patient* p = findPatient();
    const QString name = p ? p->title() : QString();
    // Two spaces stand in for a missing or unnamed patient, so the title is never empty.
    return name.isEmpty() ? QStringLiteral("  ") : name;
}

std::optional<QString> Appointment::avatar() const {
    return imgs.isEmpty() ? std::nullopt : std::optional<QString>(imgs.first());
}

bool Appointment::locked() const { return lockedByDoctors(operatorsIDs); }

bool Appointment::isMissed() const {
    if (isDone) return false;
    // At least one whole day must have passed: an appointment a few hours ago on the same day is
    // not missed yet.
    return wall_clock::wholeDaysBetween(date, clock::now()) >= 1;
}

QSet<int> Appointment::availableWeekDays() const {
    QSet<int> days;
    for (const Doctor& d : operators()) {
        // Days are numbered from 1 by their place in allDays(), so index 0 becomes 1. The set
        // merges days that several doctors share.
        for (const QString& day : d.dutyDays) days.insert(int(allDays().indexOf(day)) + 1);
    }
    return days;
}

// The size of the gap without its direction: price 100 with paid 80 gives 20, and so does paid
// 120.
double Appointment::paymentDifference() const { return std::fabs(paid - price); }

QStringList Appointment::procedureStatuses() const {
    QStringList statuses;
    for (const auto& e : toothEntries) {
        // Each status is kept once and empty ones are dropped: "b", "", "a", "b" comes out as "a",
        // "b" after the sort.
        if (!e.status.isEmpty() && !statuses.contains(e.status)) statuses << e.status;
    }
    // QString orders by UTF-16 code units.
    std::sort(statuses.begin(), statuses.end());
    return statuses;
}

QString Appointment::proceduresSummary() const { return procedureStatuses().join(QStringLiteral(", ")); }

QString Appointment::subtitleLine1() const {
    QString line = isDone ? QStringLiteral("\u2714\uFE0F ") : QString();
    // A done appointment without post-op notes falls back to its pre-op notes, still behind the
    // check mark.
    return line + (isDone && !postOpNotes.isEmpty() ? postOpNotes : preOpNotes);
}

QString Appointment::subtitleLine2() const {
    // Tests the ids, not the doctors found: ids that match no record still give the symbol, with
    // no names after it.
    if (operatorsIDs.isEmpty()) return QString();
    QStringList names;
    for (const Doctor& d : operators()) names << d.title();
    return QStringLiteral("\U0001F468\u200D\u2695\uFE0F ") + names.join(QStringLiteral(", "));
}

}  // namespace kalvo

#include "features/patients/patient.h"

#include <charconv>
#include <limits>

#include "core/current_user.h"
#include "core/printed_form.h"
#include "core/record_error.h"
#include "features/appointments/appointment_list.h"
#include "services/localization/localization.h"
#include "utils/clock.h"
#include "utils/wall_clock_days.h"

namespace kalvo {

namespace {

// "12 days ago" in one allocation: a list asks it of every patient.
QString daysAgoText(qint64 days, const QString& suffix) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, days).ptr;
    QString text;
    text.reserve(qsizetype(end - digits) + suffix.size());
    text.append(QLatin1StringView(digits, qsizetype(end - digits)));
    text.append(suffix);
    return text;
}

int defaultBirth() { return clock::now().date().year() - 18; }

int readYearLike(const Json& value, const char* key) {
    const qint64 n = readWholeNumber(value, key);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw RecordFormatError(QLatin1Char('"') + QLatin1String(key) + "\" is out of range");
    return int(n);
}

void readTextField(const Json& map, std::initializer_list<const char*> keys, QString& field) {
    if (const Json* v = firstValue(map, keys)) field = readText(*v, *keys.begin());
}

// A map of texts, or none when the value is no such map.
std::optional<QMap<QString, QString>> textMap(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    QMap<QString, QString> out;
    for (const auto& [key, note] : value.items()) {
        if (!note.is_string()) return std::nullopt;
        out.insert(QString::fromStdString(key), qtext(note));
    }
    return out;
}

Json teethJson(const QMap<QString, QString>& teeth) {
    Json out = Json::object();
    for (auto it = teeth.cbegin(); it != teeth.cend(); ++it) out[it.key().toStdString()] = it.value().toStdString();
    return out;
}

}  // namespace

Patient::Patient() : birth(defaultBirth()) {}

Patient Patient::fromJson(const Json& map) {
    Patient p{Reading{}};
    p.readBase(map);
    if (const Json* v = firstValue(map, {"birth"}))
        p.birth = readYearLike(*v, "birth");
    else
        p.birth = defaultBirth();
    if (const Json* v = firstValue(map, {"gender"})) p.gender = readYearLike(*v, "gender");
    readTextField(map, {"phone"}, p.phone);
    readTextField(map, {"email"}, p.email);
    readTextField(map, {"address"}, p.address);
    if (const Json* v = firstValue(map, {"tags"})) {
        if (!v->is_string() && !v->is_array()) throw RecordTypeError(QStringLiteral("\"tags\" must be a list"));
        p.tags = readRepeatedTextList(*v, "tags").value_or(p.tags);
    }
    readTextField(map, {"notes"}, p.notes);
    if (const Json* v = firstValue(map, {"teeth"})) {
        if (v->is_string()) {
            const Json decoded = Json::parse(v->get_ref<const std::string&>(), nullptr, false);
            p.teeth = textMap(decoded).value_or(p.teeth);
        } else {
            auto notes = textMap(*v);
            if (!notes) throw RecordTypeError(QStringLiteral("\"teeth\" must be a map of texts"));
            p.teeth = *notes;
        }
    }
    readTextField(map, {"medical_history", "medicalHistory"}, p.medicalHistory);
    readTextField(map, {"allergies"}, p.allergies);
    readTextField(map, {"medications"}, p.medications);
    readTextField(map, {"medical_alerts", "medicalAlerts"}, p.medicalAlerts);
    readTextField(map, {"blood_pressure", "bloodPressure"}, p.bloodPressure);
    readTextField(map, {"emergency_contact", "emergencyContact"}, p.emergencyContact);
    p.requiresAntibiotic =
        readFlag(firstValue(map, {"requires_antibiotic", "requiresAntibiotic"}), p.requiresAntibiotic);
    p.pregnant = readFlag(firstValue(map, {"pregnant"}), p.pregnant);
    p.smoker = readFlag(firstValue(map, {"smoker"}), p.smoker);
    readTextField(map, {"profile_image", "profileImage"}, p.profileImage);
    return p;
}

Model::Json Patient::toJson() const {
    Json out = Model::toJson();
    const auto text = [&out](const char* key, const QString& value) {
        if (!value.isEmpty()) out[key] = value.toStdString();
    };
    const auto flag = [&out](const char* key, bool value) {
        if (value) out[key] = true;
    };
    if (birth != defaultBirth()) out["birth"] = birth;
    if (gender != 0) out["gender"] = gender;
    text("phone", phone);
    text("email", email);
    text("address", address);
    if (printedList(tags) != printedList({})) out["tags"] = jlist(tags);
    text("notes", notes);
    if (!teeth.isEmpty()) out["teeth"] = teethJson(teeth);
    text("medical_history", medicalHistory);
    text("allergies", allergies);
    text("medications", medications);
    text("medical_alerts", medicalAlerts);
    text("blood_pressure", bloodPressure);
    text("emergency_contact", emergencyContact);
    flag("requires_antibiotic", requiresAntibiotic);
    flag("pregnant", pregnant);
    flag("smoker", smoker);
    text("profile_image", profileImage);
    return out;
}

Model::Json Patient::toDatabaseJson() {
    Json row = baseRow();
    row["birth"] = birth;
    row["gender"] = gender;
    row["phone"] = phone.toStdString();
    row["email"] = email.toStdString();
    row["address"] = address.toStdString();
    row["tags"] = jlistText(tags);
    row["notes"] = notes.toStdString();
    row["teeth"] = teethJson(teeth).dump();
    row["medical_history"] = medicalHistory.toStdString();
    row["allergies"] = allergies.toStdString();
    row["medications"] = medications.toStdString();
    row["medical_alerts"] = medicalAlerts.toStdString();
    row["blood_pressure"] = bloodPressure.toStdString();
    row["emergency_contact"] = emergencyContact.toStdString();
    row["requires_antibiotic"] = requiresAntibiotic;
    row["pregnant"] = pregnant;
    row["smoker"] = smoker;
    row["profile_image"] = profileImage.toStdString();
    auto it = row.find("title");
    if (it == row.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        row["title"] = title().toStdString();
    return row;
}

PatientLabelContext PatientLabelContext::current() {
    const QDateTime now = clock::now();
    PatientLabelContext context;
    context.nowWallClockMs = wall_clock::msOf(now);
    context.year = now.date().year();
    context.showsPayments = currentUserInfo().currentUserRole() != QLatin1String("secretary");
    context.daysAgo = QLatin1Char(' ') + txt(QStringLiteral("daysAgo"));
    // Every patient of a list may copy these, on several threads at once.
    context.noVisits = lastingLabelText(txt(QStringLiteral("noVisits")));
    context.underpaid = lastingLabelText(txt(QStringLiteral("underpaid")) + QStringLiteral("\U0001F53B"));
    context.overpaid = lastingLabelText(txt(QStringLiteral("overpaid")) + QStringLiteral("\U0001F53A"));
    return context;
}

LabelMap Patient::labels() const { return labels(PatientLabelContext::current()); }

LabelMap Patient::labels(const PatientLabelContext& context) const {
    // The index's totals instead of the done appointments themselves: a
    // list screen asks this of every patient.
    const DoneTotals done = RecordContext::doneTotalsOfPatient(id);
    const double prices = done.prices;
    const double payments = done.payments;
    LabelMap out;
    out.reserve(5 + tags.size());
    out.insert(QStringLiteral("Age"), QString::number(context.year - birth));
    out.insert(QStringLiteral("Last visit"),
               done.latest ? daysAgoText(wall_clock::wholeDaysBetween(done.latestWallClockMs, context.nowWallClockMs),
                                             context.daysAgo)
                           : context.noVisits);
    out.insert(QStringLiteral("Gender"), gender != 0 ? QStringLiteral("\u2642\uFE0F") : QStringLiteral("\u2640"));
    if (context.showsPayments) {
        if (prices - payments > 0)
            out.insert(QStringLiteral("Pay"), context.underpaid);
        else if (prices - payments < 0)
            out.insert(QStringLiteral("Pay"), context.overpaid);
        if (payments != 0) out.insert(QStringLiteral("Total payments"), printNumber(payments));
    }
    for (qsizetype i = 0; i < tags.size(); ++i) out.insert(tagLabelKey(i), tags.at(i));
    return out;
}

std::optional<QString> Patient::avatar() const {
    return profileImage.isEmpty() ? std::nullopt : std::optional<QString>(profileImage);
}

std::optional<QString> Patient::imageRowId() const {
    for (const Appointment& a : allAppointments()) {
        if (!a.imgs.isEmpty()) return a.id;
    }
    return std::nullopt;
}

int Patient::age() const { return clock::now().date().year() - birth; }

QList<Appointment> Patient::allAppointments() const {
    return _allAppointments.get(
        [this] { return shownByDate(RecordContext::appointmentsOfPatient(id, AppointmentBucket::all)); });
}

QString Patient::firstAppointmentId() const { return RecordContext::firstAppointmentOfPatient(id); }

QList<Appointment> Patient::doneAppointments() const {
    return _doneAppointments.get(
        [this] { return shownByDate(RecordContext::appointmentsOfPatient(id, AppointmentBucket::done)); });
}

double Patient::paymentsMade() const {
    double sum = 0;
    for (const Appointment& a : doneAppointments()) sum += a.paid;
    return sum;
}

double Patient::pricesGiven() const {
    double sum = 0;
    for (const Appointment& a : doneAppointments()) sum += a.price;
    return sum;
}

double Patient::outstandingPayments() const { return pricesGiven() - paymentsMade(); }
bool Patient::underPaid() const { return paymentsMade() < pricesGiven(); }
bool Patient::overPaid() const { return paymentsMade() > pricesGiven(); }

std::optional<qint64> Patient::daysSinceLastAppointment() const {
    const QList<Appointment> done = doneAppointments();
    if (done.isEmpty()) return std::nullopt;
    return wall_clock::wholeDaysBetween(done.last().date, clock::now());
}

}  // namespace kalvo

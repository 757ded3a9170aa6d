/*
 * Turns a patient into JSON and table rows and back, and works out labels, visits and payments
 * from the patient's appointments. The small codecs say how one field is read, when it counts as
 * default and how it is written; kFields ties them to column names, and the conversions below run
 * through that table, so a field without an entry there is neither read nor stored. The derived
 * part asks RecordContext by patient id: the appointment lists sit in two caches, while the labels
 * use ready-made totals. For a long list, one PatientLabelContext is made first and handed to each
 * patient.
 */
#include "features/patients/patient.h"

#include <charconv>
#include <limits>

#include "core/current_user.h"
#include "core/printed_form.h"
#include "core/record_error.h"
#include "core/record_fields.h"
#include "features/appointments/appointment_list.h"
#include "services/localization/localization.h"
#include "utils/clock.h"
#include "utils/wall_clock_days.h"

namespace kalvo {

namespace {

// "12 days ago" in one allocation: a list asks it of every patient.
QString daysAgoText(qint64 days, const QString& suffix) {
    char digits[24];
    // The longest 64-bit number takes 20 characters with its sign, so 24 are enough and the result
    // needs no error check. There is no closing zero, which is why the length is taken from the
    // end pointer.
    const auto end = std::to_chars(digits, digits + sizeof digits, days).ptr;
    QString text;
    text.reserve(qsizetype(end - digits) + suffix.size());
    text.append(QLatin1StringView(digits, qsizetype(end - digits)));
    // The suffix brings its own leading space: 12 and " days ago" give "12 days ago".
    text.append(suffix);
    return text;
}

// The clock is read at each call, so the default moves with the year: it is 2007 during 2025 and
// 2008 from 2026 on.
int defaultBirth() { return clock::now().date().year() - 18; }

int readYearLike(const Json& value, const char* key) {
    const qint64 n = readWholeNumber(value, key);
    // The range is checked while the number is still 64 bits wide. Narrowed first, 4294967298
    // would turn into 2 and pass for a valid value.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw RecordFormatError(QLatin1Char('"') + QLatin1String(key) + "\" is out of range");
    return int(n);
}

// A whole number within an int; 0 by default.
struct WholeNumber {
    static void read(int& f, const Json& v, const char* key, const fields::ReadOptions&) { f = readYearLike(v, key); }
    static bool isDefault(int f) { return f == 0; }
    static Json json(int f) { return f; }
    static Json row(int f) { return f; }
};

// The year of birth; without one, 18 years before the current year.
struct BirthYear : WholeNumber {
    // Stands in for a year the map lacks. The reading constructor leaves birth at 0, so without
    // this the patient would keep the year 0.
    static void absent(int& f, const fields::ReadOptions&) { f = defaultBirth(); }
    static bool isDefault(int f) { return f == defaultBirth(); }
};

// A list or its JSON text; any other value is a type error.
struct Tags : fields::codec::TextList {
    static void read(QStringList& f, const Json& v, const char* key, const fields::ReadOptions&) {
        // Text and arrays go on; a number, a map or a null that gets here is refused rather than
        // taken for an empty list.
        if (!v.is_string() && !v.is_array()) throw RecordTypeError(QStringLiteral("\"tags\" must be a list"));
        // Text that yields no list leaves the tags as they were, so a damaged value does not stop
        // the whole patient from being read.
        f = readRepeatedTextList(v, key).value_or(f);
    }
    // Compares the printed forms, so a list counts as default when it prints the same as an empty
    // one.
    static bool isDefault(const QStringList& f) { return printedList(f) == printedList({}); }
};

// A map of texts, or none when the value is no such map.
std::optional<QMap<QString, QString>> textMap(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    QMap<QString, QString> out;
    for (const auto& [key, note] : value.items()) {
        // One note that is not text rejects the whole map: {"11": "crown", "12": 3} gives none,
        // not a map with tooth 11 alone. The callers then decide between keeping the old notes and
        // throwing.
        if (!note.is_string()) return std::nullopt;
        out.insert(QString::fromStdString(key), qtext(note));
    }
    return out;
}

Json teethJson(const QMap<QString, QString>& teeth) {
    // Starts from an object, because a plain Json value is null: a patient without notes must be
    // written as "{}", which textMap() accepts, and not as "null", which it refuses.
    Json out = Json::object();
    for (auto it = teeth.cbegin(); it != teeth.cend(); ++it) out[it.key().toStdString()] = it.value().toStdString();
    return out;
}

// Tooth number to note: a map, or its JSON text (kept as it was when the
// text is no such map); the row holds the text.
struct Teeth {
    static void read(QMap<QString, QString>& f, const Json& v, const char*, const fields::ReadOptions&) {
        if (v.is_string()) {
            // The last argument turns exceptions off. Broken text gives a discarded value that is
            // no object, so textMap() returns none and the notes held stay in place.
            const Json decoded = Json::parse(v.get_ref<const std::string&>(), nullptr, false);
            f = textMap(decoded).value_or(f);
        } else {
            auto notes = textMap(v);
            // A value that came as JSON but is no map of texts is an error, unlike damaged text
            // above, which is passed over.
            if (!notes) throw RecordTypeError(QStringLiteral("\"teeth\" must be a map of texts"));
            f = *notes;
        }
    }
    static bool isDefault(const QMap<QString, QString>& f) { return f.isEmpty(); }
    static Json json(const QMap<QString, QString>& f) { return teethJson(f); }
    // dump() makes one text of the map for the column, the same form read() takes back through its
    // string branch.
    static Json row(const QMap<QString, QString>& f) { return teethJson(f).dump(); }
};

using fields::column;
using fields::field;
using fields::wire;
using fields::codec::Flag;
using fields::codec::Text;
using W = fields::Wire;

// The patients table: every field of a patient, in the table's order. The
// LAN carries all but the teeth.
const fields::RecordFields<Patient> kFields(
    QStringLiteral("patients"),
    {
        fields::idColumn<Patient>("TEXT PRIMARY KEY", wire(W::id, 0)),
        fields::titleColumn<Patient>("TEXT NOT NULL", wire("name", W::title, 1)),
        field<&Patient::birth, BirthYear>({"birth"}, "INTEGER NOT NULL", wire(W::year, 6)),
        field<&Patient::gender, WholeNumber>({"gender"}, "INTEGER NOT NULL", wire(W::zeroOrOne, 7)),
        field<&Patient::phone, Text>({"phone"}, "TEXT", wire(W::text, 2)),
        field<&Patient::email, Text>({"email"}, "TEXT", wire(W::text, 3)),
        field<&Patient::address, Text>({"address"}, "TEXT", wire(W::text, 8)),
        field<&Patient::tags, Tags>({"tags"}, "TEXT", wire(W::textList, 4, 5)),
        field<&Patient::notes, Text>({"notes"}, "TEXT", wire(W::text, 5, 4)),
        field<&Patient::teeth, Teeth>({"teeth"}, "TEXT"),
        field<&Patient::medicalHistory, Text>({"medical_history", "medicalHistory"}, "TEXT", wire(W::text, 9)),
        field<&Patient::allergies, Text>({"allergies"}, "TEXT", wire(W::text, 10)),
        field<&Patient::medications, Text>({"medications"}, "TEXT", wire(W::text, 11)),
        field<&Patient::medicalAlerts, Text>({"medical_alerts", "medicalAlerts"}, "TEXT", wire(W::text, 12)),
        field<&Patient::bloodPressure, Text>({"blood_pressure", "bloodPressure"}, "TEXT", wire(W::text, 13)),
        field<&Patient::emergencyContact, Text>({"emergency_contact", "emergencyContact"}, "TEXT", wire(W::text, 14)),
        field<&Patient::requiresAntibiotic, Flag>({"requires_antibiotic", "requiresAntibiotic"}, "INTEGER DEFAULT 0",
                                                  wire(W::flag, 15)),
        field<&Patient::pregnant, Flag>({"pregnant"}, "INTEGER DEFAULT 0", wire(W::flag, 16)),
        field<&Patient::smoker, Flag>({"smoker"}, "INTEGER DEFAULT 0", wire(W::flag, 17)),
        fields::archivedColumn<Patient>("INTEGER DEFAULT 0"),
        field<&Patient::profileImage, Text>({"profile_image", "profileImage"}, "TEXT", wire(W::plainName, 18)),
        fields::createdAtColumn<Patient>("INTEGER NOT NULL", wire("createdAt", W::createdAt, 20)),
        fields::updatedAtColumn<Patient>("INTEGER NOT NULL", wire("updatedAt", W::updatedAt, 19)),
    });

}  // namespace

// A new patient gets its year from the clock here; a patient being read goes through the Reading
// constructor instead.
Patient::Patient() : birth(defaultBirth()) {}

Patient Patient::fromJson(const Json& map) {
    // Begins with the Reading constructor, which does not ask the clock for a birth year. The
    // callback lets the base class read its own part from the same map, which the field table is
    // given for the rest.
    return kFields.read(Patient{Reading{}}, map, {}, [&map](Patient& p) { p.readBase(map); });
}

// The base class makes its JSON first and the table adds this class's fields to it.
Model::Json Patient::toJson() const { return kFields.withFields(*this, Model::toJson()); }

// Builds on the sparse form, so a field left out there as default is added back when the table
// marks it as required.
Model::Json Patient::toForwardedJson() const { return kFields.withRequiredInPost(*this, toJson()); }

Model::Json Patient::toDatabaseJson() {
    // Must come before the row is made: row() reads the patient as it stands, and would miss
    // whatever stamp() changes.
    stamp();
    return kFields.row(*this);
}

PatientLabelContext PatientLabelContext::current() {
    // The clock is read once for both values below. Two readings around midnight on New Year's Eve
    // could pair the old year with the new day.
    const QDateTime now = clock::now();
    PatientLabelContext context;
    context.nowWallClockMs = wall_clock::msOf(now);
    context.year = now.date().year();
    // Each role but "secretary" sees the payment labels; eachLabel() leaves them out when this is
    // false.
    context.showsPayments = currentUserInfo().currentUserRole() != QLatin1String("secretary");
    // The space goes in here, once, so that daysAgoText() can put the number straight in front.
    context.daysAgo = QLatin1Char(' ') + txt(QStringLiteral("daysAgo"));
    // Every patient of a list may copy these, on several threads at once.
    context.noVisits = lastingLabelText(txt(QStringLiteral("noVisits")));
    // The sign after the text points down for too little paid, and up for too much in the next
    // line.
    context.underpaid = lastingLabelText(txt(QStringLiteral("underpaid")) + QStringLiteral("\U0001F53B"));
    context.overpaid = lastingLabelText(txt(QStringLiteral("overpaid")) + QStringLiteral("\U0001F53A"));
    return context;
}

// Reads the clock, the role and the texts anew at each call, which suits a single patient; for
// many, make the context once and use the other overload.
LabelMap Patient::labels() const { return labels(PatientLabelContext::current()); }

// The one place that decides which labels a patient has and in which order, so labels() and
// labelKeys() cannot drift apart. Each text comes as a maker that labelKeys() never runs, which
// spares it the formatting. The makers hold references to locals of this method, so `put` must run
// them before it returns and must not keep them.
template <class Put>
void Patient::eachLabel(const PatientLabelContext& context, Put put) const {
    // The index's totals instead of the done appointments themselves: a
    // list screen asks this of every patient.
    const DoneTotals done = RecordContext::doneTotalsOfPatient(id);
    const double prices = done.prices;
    const double payments = done.payments;
    // The same sum as age(), but with the year from the context, so the clock is not read for each
    // patient.
    put(QStringLiteral("Age"), [&] { return QString::number(context.year - birth); });
    put(QStringLiteral("Last visit"), [&] {
        // Without a done appointment there is no latest date to count from, and the ready "no
        // visits" text is used.
        return done.latest ? daysAgoText(wall_clock::wholeDaysBetween(done.latestWallClockMs, context.nowWallClockMs),
                                         context.daysAgo)
                           : context.noVisits;
    });
    put(QStringLiteral("Gender"), [&] { return gender != 0 ? QStringLiteral("\u2642\uFE0F") : QStringLiteral("\u2640"); });
    if (context.showsPayments) {
        // With prices of 100 and payments of 60 the difference is 40 and the label says underpaid;
        // with 100 and 130 it is -30 and says overpaid. When both are equal there is no "Pay"
        // label.
        if (prices - payments > 0)
            put(QStringLiteral("Pay"), [&] { return context.underpaid; });
        else if (prices - payments < 0)
            put(QStringLiteral("Pay"), [&] { return context.overpaid; });
        // Does not depend on the balance: a settled patient has this label without "Pay", and one
        // who paid nothing has neither a zero nor the label.
        if (payments != 0) put(QStringLiteral("Total payments"), [&] { return printNumber(payments); });
    }
    // Each tag gets a key made from its position, so two equal tags still have separate keys as
    // long as tagLabelKey() tells positions apart.
    for (qsizetype i = 0; i < tags.size(); ++i) put(tagLabelKey(i), [&] { return tags.at(i); });
}

LabelMap Patient::labels(const PatientLabelContext& context) const {
    LabelMap out;
    // Five is the most the fixed labels can come to, as the two "Pay" cases exclude each other;
    // each tag adds one more.
    out.reserve(5 + tags.size());
    eachLabel(context, [&out](const QString& key, const auto& text) { out.insert(key, text()); });
    return out;
}

void Patient::labelKeys(const PatientLabelContext& context, QStringList& keys) const {
    // The maker is ignored, so no text is built here.
    eachLabel(context, [&keys](const QString& key, const auto&) { keys.push_back(key); });
}

std::optional<QString> Patient::avatar() const {
    return profileImage.isEmpty() ? std::nullopt : std::optional<QString>(profileImage);
}

std::optional<QString> Patient::imageRowId() const {
    // The list runs from the earliest date and follows the show-archived switch, so the answer can
    // change with that switch. None of them having a photo gives none.
    for (const Appointment& a : allAppointments()) {
        if (!a.imgs.isEmpty()) return a.id;
    }
    return std::nullopt;
}

// Counts calendar years and ignores the month: someone born in December 2000 is 25 throughout
// 2025.
int Patient::age() const { return clock::now().date().year() - birth; }

QList<Appointment> Patient::allAppointments() const {
    // The maker in the braces is handed to the cache, which keeps its sorted result, so repeated
    // calls need not sort again.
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
    // Counts done appointments, so money noted on one that is not done yet is left out. Without
    // done appointments the sum is 0.
    for (const Appointment& a : doneAppointments()) sum += a.paid;
    return sum;
}

double Patient::pricesGiven() const {
    double sum = 0;
    for (const Appointment& a : doneAppointments()) sum += a.price;
    return sum;
}

// Positive while the patient owes money, negative after paying too much: prices of 200 and
// payments of 250 give -50.
double Patient::outstandingPayments() const { return pricesGiven() - paymentsMade(); }
// Strict in both directions, so equal sums, including 0 and 0 for a patient without done visits,
// are neither underpaid nor overpaid.
bool Patient::underPaid() const { return paymentsMade() < pricesGiven(); }
bool Patient::overPaid() const { return paymentsMade() > pricesGiven(); }

std::optional<qint64> Patient::daysSinceLastAppointment() const {
    const QList<Appointment> done = doneAppointments();
    if (done.isEmpty()) return std::nullopt;
    // last() is the latest visit because the list runs from the earliest date; the check above is
    // needed since last() must not be called on an empty list.
    return wall_clock::wholeDaysBetween(done.last().date, clock::now());
}

}  // namespace kalvo

// The five record kinds: reading under both key forms, wrong kinds, date
// units, the exact JSON and row forms and their round trips, then labels,
// derived values and locks over a fake record context and fake users.
#include <QObject>
#include <QTest>
#include <optional>
#include <ctime>
#include <functional>

#include "core/record_error.h"
#include "features/appointments/appointment.h"
#include "features/appointments/appointment_list.h"
#include "features/doctors/doctor.h"
#include "features/expenses/expense.h"
#include "features/labwork/labwork.h"
#include "features/patients/patient.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "support/fake_clock.h"
#include "support/fake_record_context.h"
#include "support/installed_seam.h"
#include "support/local_time_zone.h"
#include "support/record_reading.h"
#include "support/test_main.h"
#include "utils/clock.h"

using namespace kalvo;
using kalvo::test::dumped;
using kalvo::test::failureOf;
using kalvo::test::FakeRecordContext;
using kalvo::test::LoggedIn;

namespace {

// Expense and Labwork write their JSON date as whole hours since the epoch, so this factor turns
// such a number back into milliseconds: 480000 hours times 3600000 is 1728000000000.
constexpr qint64 kHourMs = 3600000;
// A span of 24 elapsed hours, not a calendar day. The two agree in the zone set by initTestCase,
// which has no clock changes; wholeDaysFollowTheWallClock covers zones where they part.
constexpr qint64 kDayMs = 24 * kHourMs;

// 10 March 2025, 14:05 local time.
QDateTime fixedNow() { return QDateTime(QDate(2025, 3, 10), QTime(14, 5)); }
// The result depends on the process time zone at the moment of the call, because fixedNow is built
// as local time. Under the zone of initTestCase, 14:05 local is 08:35 UTC, giving 1741595700000.
qint64 nowMs() { return fixedNow().toMSecsSinceEpoch(); }

// Declared ahead because parsed, on the next line, already calls it.
QString expand(QString text);
Json parsed(const QString& text) { return Json::parse(expand(text).toStdString()); }

// Placeholders of the tables: ~ for an escaped quote (JSON text inside
// JSON), $NOW (milliseconds now), $HOURS (whole hours now, rounded down).
QString expand(QString text) {
    // A tilde becomes a backslash and a quote, so "[~a~,~b~]" reaches the JSON parser as one
    // string whose content is the list ["a","b"]. A table text therefore cannot hold a literal
    // tilde.
    text.replace(QLatin1Char('~'), QStringLiteral("\\\""));
    // The digits go in without quotes, so the placeholder stands for a JSON number. The value
    // equals what the fake clock gives, which is why a record dated or stamped during the test can
    // be compared exactly.
    text.replace(QStringLiteral("$NOW"), QString::number(nowMs()));
    // Integer division drops the part hour: 1741595700000 / 3600000 is 483776.58, which becomes
    // 483776, or 08:00 UTC.
    text.replace(QStringLiteral("$HOURS"), QString::number(nowMs() / kHourMs));
    return text;
}


// The columns must match the QFETCH calls of checkReading in name and type. A row fills either
// json or failure and leaves the other empty; an empty failure means the input is expected to read
// without an error.
void addReadingColumns() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("json");  // the JSON form of what was read
    QTest::addColumn<QString>("failure");
}

// Reads `input` and compares its JSON form; reads the JSON form back (to an
// equal record when `exact`, else to the same JSON form: dates in hours
// lose their minutes) and the row form back (after `fromRow` undoes what
// the row form is known to change).
template <class R>
void checkReading(bool exact, const std::function<void(R& back, const R& original)>& fromRow = {}) {
    // QFETCH and QCOMPARE work here as in a test function, but a failed check returns from this
    // helper alone. The callers have nothing after the call, so no later step runs on a
    // half-checked record.
    QFETCH(QString, input);
    QFETCH(QString, json);
    QFETCH(QString, failure);
    R record;
    // The input is expanded here and again inside parsed; the second pass changes nothing, as the
    // first leaves no placeholder behind. The assignment sits inside the lambda so that an error
    // raised by fromJson is turned into the text compared with the failure column.
    QCOMPARE(failureOf([&] { record = R::fromJson(parsed(expand(input))); }), failure);
    // After an expected failure the assignment did not happen and record is still a default one,
    // so the checks below would have nothing meaningful to compare.
    if (!failure.isEmpty()) return;
    // Comparing texts and not parsed values also pins the key order, which keys are left out and
    // the number form, such as 150.0 for a price given as 150.
    QCOMPARE(dumped(record.toJson()), expand(json));
    const R again = R::fromJson(record.toJson());
    // This holds even for the kinds with dates in hours: the first write has already rounded down,
    // so a second write has nothing more to lose.
    QCOMPARE(dumped(again.toJson()), dumped(record.toJson()));
    if (exact) QVERIFY(again == record);
    // toDatabaseJson is called on a separate copy, and the row is compared with that same copy.
    // The row carries created_at and updated_at, so the object that wrote it is the one to match.
    R stamped = record;
    R back = R::fromJson(stamped.toDatabaseJson());
    if (fromRow) fromRow(back, stamped);
    // No exception is made for the hour-dated kinds here, because the row form holds the date in
    // full milliseconds.
    QVERIFY(back == stamped);
}

// An absent patient id is written to the row as "".
template <class R>
void absentPatientComesBackEmpty(R& back, const R& original) {
    // Acts just on records whose patient id was absent. An id that was given as "" is a value of
    // its own and must come back unchanged, so it is not reset.
    if (!original.patientID) {
        QCOMPARE(back.patientID, std::optional<QString>(""));
        back.patientID.reset();
    }
}

// Builds a record without going through JSON. An empty patientId leaves the optional unset, which
// is a different state from holding an empty text; lists and notes not passed in keep their
// defaults.
Appointment appointment(const QString& id, const QString& patientId, const QStringList& doctors, qint64 dateMs,
                        bool done = false, double price = 0, double paid = 0) {
    Appointment a;
    a.id = id;
    if (!patientId.isEmpty()) a.patientID = patientId;
    a.operatorsIDs = doctors;
    a.date = QDateTime::fromMSecsSinceEpoch(dateMs);
    a.isDone = done;
    a.price = price;
    a.paid = paid;
    return a;
}

// The defaults give a doctor on duty on the whole list of days and reserved to nobody. With an
// empty lockedTo the locks test finds the doctor open to a foreign user too.
Doctor doctor(const QString& id, const QString& name, const QStringList& days = allDays(),
              const QStringList& lockedTo = {}) {
    Doctor d;
    d.id = id;
    d.setTitle(name);
    d.dutyDays = days;
    d.lockToUserIDs = lockedTo;
    return d;
}

// Birth, gender and the other fields stay at their defaults, so label tests using this helper see
// gender 0.
Patient patient(const QString& id, const QString& name) {
    Patient p;
    p.id = id;
    p.setTitle(name);
    return p;
}

}  // namespace

// Qt Test calls the private slots in order of declaration; a slot ending in _data fills the table
// for the slot of the same name. For a table, init and cleanup run around every row, so rows do
// not share a clock or a language choice.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots, which matters because fixedNow and nowMs read the local
    // zone. In the POSIX form the sign is reversed: "XST-5:30" lies five and a half hours ahead of
    // UTC, so local 14:05 is 08:35 UTC.
    void initTestCase() {
        // Half an hour off UTC, so local and UTC mix-ups show.
        qputenv("TZ", "XST-5:30");
        // Makes the C library read the changed TZ value again.
        tzset();
    }
    // Freezes the clock at fixedNow before a test body runs. The _data slots run before init, so
    // they must not depend on the fake clock; the tables get by with placeholders that are
    // expanded in the body.
    void init() { _clock.emplace(clockSeam(), std::make_shared<test::FakeClock>(fixedNow())); }
    void cleanup() {
        // cleanup also runs after a failed check has left the test body early, so the replaced
        // clock and the language do not leak into the next test. Several tests switch to language
        // 1 and rely on this line to go back.
        _clock.reset();
        locale().setCurrentIndex(0);
    }

    // ---- Patient -------------------------------------------------------

    void patientReading_data() {
#ifndef Q_MOC_RUN  // moc misreads the raw strings of the tables; it needs no bodies
        addReadingColumns();
        // The JSON form leaves out fields at their default value, so a patient with nothing set is
        // reduced to its id.
        QTest::newRow("defaults") << R"({"id":"p1"})" << R"({"id":"p1"})" << "";
        // Flags accept true and the number 1, but the text "yes" does not count as true: smoker
        // stays false and so is missing from the expected form.
        QTest::newRow("snake keys")
            << R"({"id":"p1","title":"Ann","birth":1990,"gender":1,"phone":"555","email":"a@b","address":"Main",
                   "notes":"N","medical_history":"MH","allergies":"AL","medications":"ME","medical_alerts":"MA",
                   "blood_pressure":"BP","emergency_contact":"EC","requires_antibiotic":true,"pregnant":1,
                   "smoker":"yes","profile_image":"x.jpg"})"
            << R"({"id":"p1","title":"Ann","birth":1990,"gender":1,"phone":"555","email":"a@b","address":"Main","notes":"N","medical_history":"MH","allergies":"AL","medications":"ME","medical_alerts":"MA","blood_pressure":"BP","emergency_contact":"EC","requires_antibiotic":true,"pregnant":true,"profile_image":"x.jpg"})"
            << "";
        // The camel names are accepted on reading, while writing uses the snake names. The text
        // "TRUE" sets the flag, so the match ignores upper case.
        QTest::newRow("camel keys")
            << R"({"id":"p1","medicalHistory":"MH","medicalAlerts":"MA","bloodPressure":"BP",
                   "emergencyContact":"EC","requiresAntibiotic":"TRUE","profileImage":"x.jpg"})"
            << R"({"id":"p1","medical_history":"MH","medical_alerts":"MA","blood_pressure":"BP","emergency_contact":"EC","requires_antibiotic":true,"profile_image":"x.jpg"})"
            << "";
        QTest::newRow("snake wins") << R"({"id":"p1","medical_history":"A","medicalHistory":"B"})"
                                    << R"({"id":"p1","medical_history":"A"})" << "";
        // A null under the snake key counts as absent, and the camel key is then consulted.
        QTest::newRow("null falls back") << R"({"id":"p1","medical_history":null,"medicalHistory":"B"})"
                                         << R"({"id":"p1","medical_history":"B"})" << "";
        // The row form stores lists and maps as JSON text, so the reader must take both shapes.
        // Text that does not parse to the wanted shape gives an empty value without an error,
        // while a bare number or a wrong real container, further down, fails with "type".
        QTest::newRow("tags as JSON text") << R"({"id":"p1","tags":"[~a~,~b~]"})"
                                           << R"({"id":"p1","tags":["a","b"]})" << "";
        QTest::newRow("tags text not JSON") << R"({"id":"p1","tags":"a,b"})" << R"({"id":"p1"})" << "";
        QTest::newRow("teeth as JSON text") << R"({"id":"p1","teeth":"{~11~:~crown~}"})"
                                            << R"({"id":"p1","teeth":{"11":"crown"}})" << "";
        QTest::newRow("teeth text not a map") << R"({"id":"p1","teeth":"[1]"})" << R"({"id":"p1"})" << "";
        QTest::newRow("flag text no keeps false") << R"({"id":"p1","requires_antibiotic":"no","smoker":"0"})"
                                                  << R"({"id":"p1"})" << "";
        // 2007 is the birth newPatientDefaults finds on an empty patient, so a patient truly given
        // that year is written without it. Reading the form back fills the same year in again,
        // which keeps the round trip equal.
        QTest::newRow("birth of a new patient left out") << R"({"id":"p1","birth":2007})" << R"({"id":"p1"})" << "";
        QTest::newRow("birth as text") << R"({"id":"p1","birth":"1990"})" << "" << "type";
        QTest::newRow("gender with a fraction") << R"({"id":"p1","gender":0.5})" << "" << "type";
        QTest::newRow("phone as number") << R"({"id":"p1","phone":555})" << "" << "type";
        QTest::newRow("tags as number") << R"({"id":"p1","tags":5})" << "" << "type";
        QTest::newRow("tags holding a number") << R"({"id":"p1","tags":["a",1]})" << "" << "type";
        QTest::newRow("teeth as list") << R"({"id":"p1","teeth":["x"]})" << "" << "type";
        QTest::newRow("title as number") << R"({"id":"p1","title":1})" << "" << "type";
#endif
    }
    // Patients have no hour-rounded date, so the record read back from JSON must equal the first
    // one in full.
    void patientReading() { checkReading<Patient>(true); }

    void newPatientDefaults() {
#ifndef Q_MOC_RUN
        // An empty object is valid input: the id is made up during reading, 15 characters long,
        // and the rest falls to defaults.
        const Patient p = Patient::fromJson(Json::object());
        QCOMPARE(p.id.size(), 15);
        QCOMPARE(p.birth, 2007);
        // The frozen year less the birth year: 2025 - 2007 = 18.
        QCOMPARE(p.age(), 18);
        QCOMPARE(p.gender, 0);
        QVERIFY(p.tags.isEmpty() && p.teeth.isEmpty());
        QVERIFY(!p.requiresAntibiotic && !p.pregnant && !p.smoker);
        QVERIFY(!p.createdAt && !p.updatedAt);
        // The expected text is built around the generated id, since that differs from run to run.
        QCOMPARE(dumped(p.toJson()), QString(R"({"id":")" + p.id + R"("})"));
        QVERIFY(!p.avatar());
#endif
    }

    // A list holding one empty text is not the same as an empty list, and the two forms treat it
    // differently. It has its own test because checkReading<Patient>(true) expects the JSON path
    // to bring back what was read.
    void oneEmptyTagPrintsLikeNone() {
        // Left out of the JSON form, which then reads back without it; the
        // row form keeps it.
        Patient p = Patient::fromJson(parsed(R"({"id":"p1","tags":[""]})"));
        QCOMPARE(p.tags, QStringList{""});
        QCOMPARE(dumped(p.toJson()), QString(R"({"id":"p1"})"));
        QCOMPARE(Patient::fromJson(p.toDatabaseJson()).tags, QStringList{""});
    }

    void patientRowForm() {
#ifndef Q_MOC_RUN
        // Every column, in the table's order.
        Patient p = Patient::fromJson(parsed(
            R"({"id":"p1","birth":2007,"tags":["vip","child"],"teeth":{"11":"crown"},"smoker":true,"archived":false})"));
        // Unlike the JSON form, the row writes defaults too: birth 2007 and the empty texts are
        // present, and tags and teeth are text columns. The input has no time stamps, so both come
        // out as the frozen now.
        QCOMPARE(dumped(p.toDatabaseJson()),
                 expand(R"({"id":"p1","title":"","birth":2007,"gender":0,"phone":"","email":"","address":"","tags":"[~vip~,~child~]","notes":"","teeth":"{~11~:~crown~}","medical_history":"","allergies":"","medications":"","medical_alerts":"","blood_pressure":"","emergency_contact":"","requires_antibiotic":false,"pregnant":false,"smoker":true,"archived":false,"profile_image":"","created_at":$NOW,"updated_at":$NOW})"));
        // The row reads back to the same patient.
        QVERIFY(Patient::fromJson(p.toDatabaseJson()) == p);
#endif
    }

    // The role decides whether the two money labels exist at all. A secretary gets neither key,
    // while an administrator and a session with nobody logged in see the same values.
    void patientPaymentsAndLabels_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("pay");  // "-" for no key
        QTest::addColumn<QString>("total");
        QTest::newRow("admin") << "admin" << "Overpaid\U0001F53A" << "200.0";
        QTest::newRow("nobody logged in") << "" << "Overpaid\U0001F53A" << "200.0";
        QTest::newRow("secretary") << "secretary" << "-" << "-";
    }
    void patientPaymentsAndLabels() {
#ifndef Q_MOC_RUN
        QFETCH(QString, role);
        QFETCH(QString, pay);
        QFETCH(QString, total);
        LoggedIn user(QStringLiteral("u1"), role);
        FakeRecordContext context;
        const qint64 now = nowMs();
        // Payments of p1 are 100 + 100 = 200 against prices of 100 + 50 = 150. The visit ahead
        // adds zero to both, and the one of p2 would spoil the sums if the patient filter were
        // missing.
        context.add(appointment("a1", "p1", {"d1"}, now - 36 * kHourMs, true, 100, 100));
        context.add(appointment("a2", "p1", {"d1"}, now - 10 * kDayMs, true, 50, 100));
        context.add(appointment("a3", "p1", {"d1"}, now + kDayMs));
        context.add(appointment("other", "p2", {"d1"}, now - kDayMs, true, 10, 0));
        Patient p = Patient::fromJson(parsed(R"({"id":"p1","title":"Ann","gender":1,"tags":["x","x"]})"));

        QCOMPARE(p.paymentsMade(), 200.0);
        QCOMPARE(p.pricesGiven(), 150.0);
        // Prices less payments: 150 - 200 = -50, so a negative result means the patient has paid
        // too much.
        QCOMPARE(p.outstandingPayments(), -50.0);
        QVERIFY(p.overPaid() && !p.underPaid());
        // The latest visit before now was 36 hours ago, which is one whole day. The appointment a
        // day ahead must not be taken as the last one.
        QCOMPARE(p.daysSinceLastAppointment(), std::optional<qint64>(1));
        QCOMPARE(p.allAppointments().size(), 3);
        QCOMPARE(p.allAppointments().first().id, QString("a2"));  // earliest first

        const LabelMap labels = p.labels();
        QStringList keys{"Age", "Last visit", "Gender"};
        if (pay != "-") keys << "Pay" << "Total payments";
        // Tags are keyed by runs of zero-width spaces, one for the first tag and two for the
        // second. Equal tags such as "x" and "x" thus keep separate entries instead of overwriting
        // each other.
        keys << QString(1, QChar(0x200B)) << QString(2, QChar(0x200B));
        // The list is compared in order, so this also checks that LabelMap gives its keys in the
        // order they were put in; "Age", "Last visit", "Gender" is not alphabetical.
        QCOMPARE(labels.keys(), keys);
        QCOMPARE(labels.value("Age"), QString("18"));
        // The number is put before a fixed ending, so a single day reads "1 days ago".
        QCOMPARE(labels.value("Last visit"), QString("1 days ago"));
        QCOMPARE(labels.value("Gender"), QString("\u2642\uFE0F"));
        if (pay != "-") {
            QCOMPARE(labels.value("Pay"), pay);
            QCOMPARE(labels.value("Total payments"), total);
        }
        QCOMPARE(labels.value(QString(2, QChar(0x200B))), QString("x"));
#endif
    }

    void patientLabelsWithoutVisits() {
        FakeRecordContext context;
        locale().setCurrentIndex(1);  // the texts come from the current language
        const Patient p = patient("p1", "Ann");
        const LabelMap labels = p.labels();
        QCOMPARE(labels.value("Last visit"), txt("noVisits"));
        // Guards the comparison above: if the lookup merely returned its key, both sides would be
        // "noVisits" and the test would prove nothing.
        QVERIFY(labels.value("Last visit") != QString("noVisits"));
        QCOMPARE(labels.value("Gender"), QString("\u2640"));
        // Nobody is logged in here, which patientPaymentsAndLabels shows is no reason to hide
        // these keys. They are missing because the patient has no payments to report.
        QVERIFY(!labels.contains("Pay"));
        QVERIFY(!labels.contains("Total payments"));
        QVERIFY(!p.daysSinceLastAppointment());
    }

    // The mirror of the overpaid case: price 100 with 40 paid leaves 60 open, and the total label
    // shows what was paid, not what is owed.
    void patientUnderpaid() {
        FakeRecordContext context;
        context.add(appointment("a1", "p1", {"d1"}, nowMs() - kDayMs, true, 100, 40));
        const Patient p = patient("p1", "Ann");
        QVERIFY(p.underPaid());
        QCOMPARE(p.labels().value("Pay"), QString("Underpaid\U0001F53B"));
        QCOMPARE(p.labels().value("Total payments"), QString("40.0"));
    }

    // A patient keeps values derived from its appointments. They must be dropped when the
    // appointment index changes and when the archive switch changes, although the patient object
    // itself is const and untouched in both cases.
    void patientCacheFollowsIndexAndArchiveSwitch() {
        FakeRecordContext context;
        Appointment archived = appointment("a1", "p1", {}, nowMs() - kDayMs, true, 0, 30);
        archived.archived = true;
        archived.imgs = {"shot.jpg"};
        context.add(archived);
        const Patient p = patient("p1", "Ann");
        // The sole appointment is archived and archived ones are hidden by default, so its payment
        // of 30 and its image do not count yet. This first call also fills the cache for the check
        // on indexReads.
        QCOMPARE(p.paymentsMade(), 0.0);
        QVERIFY(!p.imageRowId());
        // Taken after the cache has been filled, so a further read of the index during
        // doneAppointments would raise the counter and fail the comparison.
        const int reads = context.indexReads;
        QCOMPARE(p.doneAppointments().size(), 0);
        QCOMPARE(context.indexReads, reads);  // served from the cache

        context.setShowArchived(true);
        // The same const patient now gives 30. A cache that watched the index alone would still
        // answer 0 here.
        QCOMPARE(p.paymentsMade(), 30.0);
        QCOMPARE(p.imageRowId(), std::optional<QString>("a1"));

        // Adding to the index must invalidate as well: 30 + 5 = 35. The archive switch is still
        // on, so a1 stays in the sum.
        context.add(appointment("a2", "p1", {}, nowMs() - 2 * kDayMs, true, 0, 5));
        QCOMPARE(p.paymentsMade(), 35.0);
        // A copy compares equal whatever its cache holds.
        QVERIFY(Patient(p) == patient("p1", "Ann"));
    }

    // ---- Appointment ---------------------------------------------------

    void appointmentReading_data() {
#ifndef Q_MOC_RUN
        addReadingColumns();
        // The date is written even when it came from the default, since "now" would mean another
        // moment when the form is read later. The other defaults are left out as for patients.
        QTest::newRow("defaults: dated now") << R"({"id":"a1"})" << R"({"id":"a1","date":$NOW})" << "";
        QTest::newRow("snake keys")
            << R"({"id":"a1","operators_ids":["d1","d2"],"patient_id":"p1","pre_op_notes":"pre","post_op_notes":"post",
                   "prescriptions":["x 1/day"],"price":150,"paid":40.5,"imgs":["i.jpg"],"date":1741615500000,
                   "is_done":true,"tooth_entries":[{"tooth_id":"11","status":"crown"}]})"
            << R"({"id":"a1","operators_ids":["d1","d2"],"prescriptions":["x 1/day"],"patient_id":"p1","pre_op_notes":"pre","post_op_notes":"post","price":150.0,"paid":40.5,"imgs":["i.jpg"],"is_done":true,"date":1741615500000,"tooth_entries":[{"tooth_id":"11","status":"crown","notes":"","media_paths":[],"follow_up_needed":false}]})"
            << "";
        QTest::newRow("camel keys")
            << R"({"id":"a1","operatorsIDs":["d1"],"patientID":"p1","preOpNotes":"pre","postOpNotes":"post",
                   "isDone":1,"toothEntries":[{"toothId":"12"}],"date":1741615500000})"
            << R"({"id":"a1","operators_ids":["d1"],"patient_id":"p1","pre_op_notes":"pre","post_op_notes":"post","is_done":true,"date":1741615500000,"tooth_entries":[{"tooth_id":"12","status":"","notes":"","media_paths":[],"follow_up_needed":false}]})"
            << "";
        QTest::newRow("snake wins") << R"({"id":"a1","patient_id":"p1","patientID":"p2","date":1741615500000})"
                                    << R"({"id":"a1","patient_id":"p1","date":1741615500000})" << "";
        // Small numbers are taken as minutes since the epoch: 29000000 * 60000 = 1740000000000.
        // Writing uses milliseconds, so the form read back does not go through the conversion
        // again.
        QTest::newRow("date in minutes") << R"({"id":"a1","date":29000000})"
                                         << R"({"id":"a1","date":1740000000000})" << "";
        // The boundary between the two units. The value 10^12 itself is milliseconds and is kept;
        // one less is read as minutes, about 6 * 10^16 milliseconds, and is refused with "format".
        QTest::newRow("date 10^12 is milliseconds") << R"({"id":"a1","date":1000000000000})"
                                                     << R"({"id":"a1","date":1000000000000})" << "";
        QTest::newRow("date below 10^12 read as minutes is out of range") << R"({"id":"a1","date":999999999999})"
                                                                          << "" << "format";
        QTest::newRow("date fraction dropped") << R"({"id":"a1","date":1741615500000.9})"
                                               << R"({"id":"a1","date":1741615500000})" << "";
        QTest::newRow("date as text") << R"({"id":"a1","date":"1741615500000"})" << "" << "type";
        // Date 0 is the same moment in minutes and in milliseconds. These cases use it to keep the
        // expected form free of the current time.
        QTest::newRow("lists as JSON text") << R"({"id":"a1","operators_ids":"[~d1~,~d2~]","imgs":"[~i~]","date":0})"
                                            << R"({"id":"a1","operators_ids":["d1","d2"],"imgs":["i"],"date":0})" << "";
        // The list fields of an appointment are lenient: plain text and even a number give an
        // empty list, while a number for a patient's tags is a "type" failure.
        QTest::newRow("list as plain text") << R"({"id":"a1","operators_ids":"d1","prescriptions":5,"date":0})"
                                            << R"({"id":"a1","date":0})" << "";
        // Amounts may arrive as numeric text and come out as a decimal number. A flag or text that
        // is no number fails with "format", not with "type".
        QTest::newRow("price as text") << R"({"id":"a1","price":"12.5","paid":40,"date":0})"
                                       << R"({"id":"a1","price":12.5,"paid":40.0,"date":0})" << "";
        QTest::newRow("price as flag") << R"({"id":"a1","price":true})" << "" << "format";
        QTest::newRow("price not numeric") << R"({"id":"a1","paid":"lots"})" << "" << "format";
        // An appointment's done flag takes true and 1 but not the text "true", unlike the flags of
        // a patient.
        QTest::newRow("done as text stays false") << R"({"id":"a1","is_done":"true","date":0})"
                                                  << R"({"id":"a1","date":0})" << "";
        // An empty patient id and an absent one are two states. Empty is written out as "", while
        // null reads as absent and is left out.
        QTest::newRow("empty patient id kept") << R"({"id":"a1","patient_id":"","date":0})"
                                               << R"({"id":"a1","patient_id":"","date":0})" << "";
        QTest::newRow("null patient id absent") << R"({"id":"a1","patient_id":null,"date":0})"
                                                << R"({"id":"a1","date":0})" << "";
        QTest::newRow("patient id as number") << R"({"id":"a1","patient_id":5})" << "" << "type";
        QTest::newRow("notes as list") << R"({"id":"a1","pre_op_notes":["x"]})" << "" << "type";
        // Inside an entry list held as text, the number 3 is skipped because it is no object, and
        // both neighbours survive. The entries are written in full, defaults included.
        QTest::newRow("entries text: objects kept, others skipped")
            << R"({"id":"a1","tooth_entries":"[{~tooth_id~:~11~},3,{~toothId~:~21~,~follow_up_needed~:~1~}]","date":0})"
            << R"({"id":"a1","date":0,"tooth_entries":[{"tooth_id":"11","status":"","notes":"","media_paths":[],"follow_up_needed":false},{"tooth_id":"21","status":"","notes":"","media_paths":[],"follow_up_needed":true}]})"
            << "";
        // One entry with a wrongly typed field costs the whole text-held list, including the good
        // entry before it, but the appointment itself still reads. The same mistake in a real
        // list, in the last row of this table, makes the reading fail.
        QTest::newRow("entries text with a bad entry: none")
            << R"({"id":"a1","tooth_entries":"[{~tooth_id~:~11~},{~status~:5}]","date":0})"
            << R"({"id":"a1","date":0})" << "";
        QTest::newRow("entries text not JSON: none") << R"({"id":"a1","tooth_entries":"[not json","date":0})"
                                                     << R"({"id":"a1","date":0})" << "";
        QTest::newRow("entries list with a bad entry fails") << R"({"id":"a1","tooth_entries":[{"status":5}]})"
                                                             << "" << "type";
#endif
    }
    // Dates are kept in milliseconds here, so the comparison can be exact. The row cannot express
    // an absent patient, so that one change is checked and undone before comparing.
    void appointmentReading() { checkReading<Appointment>(true, absentPatientComesBackEmpty<Appointment>); }

    void toothEntryReading_data() {
#ifndef Q_MOC_RUN
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("failure");
        QTest::newRow("empty") << R"({})"
                               << R"({"tooth_id":"","status":"","notes":"","media_paths":[],"follow_up_needed":false})"
                               << "";
        QTest::newRow("snake keys") << R"({"tooth_id":"11","status":"crown","notes":"n","media_paths":["m"],"follow_up_needed":"1"})"
                                    << R"({"tooth_id":"11","status":"crown","notes":"n","media_paths":["m"],"follow_up_needed":true})"
                                    << "";
        // The order of preference is the reverse of the one for the appointment around it: camel
        // names win over snake names. The camel false even beats a snake true, so being present
        // decides, not the value.
        QTest::newRow("camel wins") << R"({"toothId":"12","tooth_id":"13","mediaPaths":["a"],"media_paths":["b"],"followUpNeeded":false,"follow_up_needed":true})"
                                    << R"({"tooth_id":"12","status":"","notes":"","media_paths":["a"],"follow_up_needed":false})"
                                    << "";
        // Members of the media list that are not texts are dropped silently, whereas a media value
        // that is no list at all fails with "type".
        QTest::newRow("media keeps texts only") << R"({"tooth_id":"11","media_paths":["a",1,"b",null]})"
                                                << R"({"tooth_id":"11","status":"","notes":"","media_paths":["a","b"],"follow_up_needed":false})"
                                                << "";
        QTest::newRow("follow-up other text") << R"({"follow_up_needed":"yes"})"
                                              << R"({"tooth_id":"","status":"","notes":"","media_paths":[],"follow_up_needed":false})"
                                              << "";
        QTest::newRow("media as text") << R"({"media_paths":"a"})" << "" << "type";
        QTest::newRow("tooth as number") << R"({"tooth_id":11})" << "" << "type";
#endif
    }
    // Entries have no id and no row form of their own, so checkReading does not fit. The json
    // column is compared unexpanded because the table uses no placeholders in it.
    void toothEntryReading() {
        QFETCH(QString, input);
        QFETCH(QString, json);
        QFETCH(QString, failure);
        AppointmentToothEntry e;
        QCOMPARE(failureOf([&] { e = AppointmentToothEntry::fromJson(parsed(input)); }), failure);
        if (!failure.isEmpty()) return;
        QCOMPARE(dumped(e.toJson()), json);
        QVERIFY(AppointmentToothEntry::fromJson(e.toJson()) == e);
    }

    // Stored entry lists of any length read back to the same row text, and
    // the equal entries of different appointments are one copy between them.
    void toothEntriesKeepTheirValues_data() {
        QTest::addColumn<QString>("entries");  // the JSON list, as the row holds it
        // The key order and the absence of spaces copy the text that the row form writes, because
        // the test compares whole texts and not parsed values.
        const QString plain = R"({"tooth_id":"%1","status":"%2","notes":"%3","media_paths":[],"follow_up_needed":false})";
        QTest::newRow("none") << "[]";
        QTest::newRow("one") << "[" + plain.arg("11", "crown", "ok") + "]";
        QTest::newRow("empty texts") << "[" + plain.arg("", "", "") + "]";
        QTest::newRow("three, past any shared text's length")
            << "[" + plain.arg("31", "filling", "ok") + "," + plain.arg("22", "crown", "ok") + "," +
                   plain.arg("39", "root_canal", "ok") + "]";
        QTest::newRow("long notes") << "[" + plain.arg("48", "extraction", QString(300, QLatin1Char('n'))) + "]";
        // Equal entries within one appointment must remain two entries. Sharing may join their
        // storage but must not shorten the list.
        QTest::newRow("one tooth twice") << "[" + plain.arg("11", "crown", "a") + "," + plain.arg("11", "crown", "a") + "]";
        QTest::newRow("photos and follow-up")
            << R"([{"tooth_id":"11","status":"crown","notes":"","media_paths":["b.jpg","a.jpg"],"follow_up_needed":true},)" +
                   plain.arg("11", "crown", "") + "]";
        QTest::newRow("non-ASCII notes") << "[" + plain.arg("21", QString::fromUtf8("Füllung"), QString::fromUtf8("\u2714 \U0001F9B7")) + "]";
    }
    void toothEntriesKeepTheirValues() {
#ifndef Q_MOC_RUN
        QFETCH(QString, entries);
        // A default appointment supplies a complete row, and the next line replaces the single
        // column under test. Both records are then read from the same row, so any sharing seen
        // below happened between two separate readings.
        Json row = Appointment().toDatabaseJson();
        row["tooth_entries"] = entries.toStdString();
        const Appointment first = Appointment::fromRow(row);
        const Appointment second = Appointment::fromRow(row);
        // Goes through a copy since first is const and toDatabaseJson is called here on a
        // changeable object.
        QCOMPARE(QString::fromStdString(Appointment(first).toDatabaseJson()["tooth_entries"].get<std::string>()), entries);
        QVERIFY(first.toothEntries == second.toothEntries);
        QCOMPARE(first.toothEntries.size(), Json::parse(entries.toStdString()).size());
        // Compares addresses, not values: both lists must refer to the very same entry object.
        // at() gives const access; a changeable access could give the list its own copy and hide
        // the sharing.
        for (qsizetype i = 0; i < first.toothEntries.size(); ++i)
            QCOMPARE(&first.toothEntries.at(i), &second.toothEntries.at(i));
        // The same entries given as a list, as the LAN gives them, are shared too.
        Json form = first.toJson();
        // Puts a real JSON list in place of the text, so this reading takes the other path through
        // fromJson and must still end up at the shared entries.
        form["tooth_entries"] = Json::parse(entries.toStdString());
        const Appointment listed = Appointment::fromJson(form);
        for (qsizetype i = 0; i < first.toothEntries.size(); ++i)
            QCOMPARE(&listed.toothEntries.at(i), &first.toothEntries.at(i));
#endif
    }

    // Changing an entry in one appointment leaves every other that shared it.
    void sharedToothEntryChangesAlone_data() {
        // Selects one of six ways to change the list, handled by the switch in the test body. A
        // new way of changing entries needs a row here and a case there.
        QTest::addColumn<int>("how");
        QTest::newRow("first()") << 0;
        QTest::newRow("last()") << 1;
        QTest::newRow("[]") << 2;
        QTest::newRow("mutable iteration") << 3;
        QTest::newRow("removeIf") << 4;
        QTest::newRow("append") << 5;
    }
    void sharedToothEntryChangesAlone() {
#ifndef Q_MOC_RUN
        QFETCH(int, how);
        Json row = Appointment().toDatabaseJson();
        row["tooth_entries"] =
            R"([{"tooth_id":"11","status":"crown","notes":"ok","media_paths":[],"follow_up_needed":false}])";
        const Appointment kept = Appointment::fromRow(row);
        Appointment changed = Appointment::fromRow(row);
        // Makes sure that the two appointments share the entry before the change. Without this the
        // later checks would also pass if nothing had been shared at all.
        QCOMPARE(&changed.toothEntries.at(0), &kept.toothEntries.at(0));
        // Taken before the change, so that a write reaching the shared entry would show as a
        // difference between this text and the later one.
        const Json before = Appointment(kept).toDatabaseJson()["tooth_entries"];
        switch (how) {
        // The first three cases and the loop write through a changeable reference, so the list
        // must separate its entry before handing the reference out. Removing and appending alter
        // the list and leave the entry's fields alone.
        case 0: changed.toothEntries.first().status = "filling"; break;
        case 1: changed.toothEntries.last().mediaPaths << "x.jpg"; break;
        case 2: changed.toothEntries[0].notes = "deep"; break;
        case 3:
            for (AppointmentToothEntry& e : changed.toothEntries) e.followUpNeeded = true;
            break;
        case 4: changed.toothEntries.removeIf([](const AppointmentToothEntry&) { return true; }); break;
        case 5: changed.toothEntries << AppointmentToothEntry("12"); break;
        }
        // Confirms that the change took effect in the changed appointment; otherwise an untouched
        // kept one would say nothing.
        QVERIFY(!(changed.toothEntries == kept.toothEntries));
        QCOMPARE(Appointment(kept).toDatabaseJson()["tooth_entries"], before);
        QCOMPARE(kept.toothEntries.first().toJson(),
                 AppointmentToothEntry("11", "crown", "ok").toJson());
#endif
    }

    void appointmentJsonIsStable() {
#ifndef Q_MOC_RUN
        const Appointment a = Appointment::fromJson(Json::object());
        // The id and the date are fixed once at reading and stored, so writing twice gives the
        // same text. Neither may be made up anew at writing.
        QCOMPARE(dumped(a.toJson()), QString(R"({"id":")" + a.id + R"(","date":)" + QString::number(nowMs()) + "}"));
        QCOMPARE(dumped(a.toJson()), dumped(a.toJson()));
#endif
    }

    void appointmentRowForm() {
#ifndef Q_MOC_RUN
        // Every column it writes, in the table's order.
        Appointment a = Appointment::fromJson(parsed(
            R"({"id":"a1","operators_ids":["d1"],"price":150,"tooth_entries":[{"tooth_id":"11"}]})"));
        // Seconds and milliseconds are set on purpose. The time column shows the local clock as
        // "14:05" and loses them, so the equality at the end holds only if reading takes the
        // moment from the date column.
        a.date = QDateTime(QDate(2025, 3, 11), QTime(14, 5, 30, 250));
        const QString date = QString::number(a.date.toMSecsSinceEpoch());
        QCOMPARE(dumped(a.toDatabaseJson()),
                 expand(R"({"id":"a1","patient_id":"","operators_ids":"[~d1~]","date":)" + date +
                        R"(,"time":"14:05","price":150.0,"paid":0.0,"prescriptions":"[]","pre_op_notes":"","post_op_notes":"","tooth_entries":"[{~tooth_id~:~11~,~status~:~~,~notes~:~~,~media_paths~:[],~follow_up_needed~:false}]","is_done":false,"imgs":"[]","created_at":$NOW,"updated_at":$NOW})"));
        // Read back from its row, only the absent patient became "".
        Appointment back = Appointment::fromJson(a.toDatabaseJson());
        QCOMPARE(back.patientID, std::optional<QString>(""));
        back.patientID.reset();
        QVERIFY(back == a);
#endif
    }

    // An appointment is missed when at least one whole day has passed and it is not done. The rows
    // at 23 and 25 hours stand on either side of that limit; one that lies ahead is not missed
    // however far it is.
    void appointmentIsMissed_data() {
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("missed");
        QTest::newRow("23 hours ago") << -23 * kHourMs << false << false;
        QTest::newRow("25 hours ago") << -25 * kHourMs << false << true;
        QTest::newRow("25 hours ago, done") << -25 * kHourMs << true << false;
        QTest::newRow("two days ahead") << 2 * kDayMs << false << false;
    }
    void appointmentIsMissed() {
        QFETCH(qint64, offsetMs);
        QFETCH(bool, done);
        QFETCH(bool, missed);
        QCOMPARE(appointment("a1", "p1", {}, nowMs() + offsetMs, done).isMissed(), missed);
    }

    // Whole days are counted on the local wall clock, in a zone that moves
    // its clocks between the two moments as in one that does not: the gap
    // between two cards, whether an appointment is missed, and a patient's
    // "Last visit" and days since the last appointment all agree.
    void wholeDaysFollowTheWallClock_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<qint64>("days");
        // These values carry just the date and clock reading. They are created in the zone of
        // initTestCase, so the moments they stand for there are meaningless, and the test body
        // builds them again in the row's zone.
        const auto at = [](int y, int m, int d, int h, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
        // One hour is skipped on 9 March, so 71 hours pass. Dividing elapsed time by 24 hours
        // would give 2 instead of 3.
        QTest::newRow("three days over New York's spring change")
            << QByteArray("America/New_York") << at(2025, 3, 7, 9) << at(2025, 3, 10, 9) << qint64(3);
        // Here the clocks move by half an hour and 71.5 hours pass, so a correction by whole hours
        // would not be enough.
        QTest::newRow("three days over Lord Howe's half-hour spring change")
            << QByteArray("Australia/Lord_Howe") << at(2025, 10, 3, 9) << at(2025, 10, 6, 9) << qint64(3);
        QTest::newRow("three days over Berlin's spring change")
            << QByteArray("Europe/Berlin") << at(2025, 3, 28, 9) << at(2025, 3, 31, 9) << qint64(3);
        // 23 hours pass, yet the clock shows the same time a day later.
        QTest::newRow("a day of 23 hours") << QByteArray("America/New_York") << at(2025, 3, 8, 9)
                                           << at(2025, 3, 9, 9) << qint64(1);
        // 24 hours pass, yet the clock has moved on only 23.
        QTest::newRow("23 hours on the clock over New York's autumn change")
            << QByteArray("America/New_York") << at(2025, 11, 1, 9) << at(2025, 11, 2, 8) << qint64(0);
        // 24 hours and 15 minutes pass because half an hour is repeated, but the clock advances
        // just 23:45, so no whole day is counted.
        QTest::newRow("23 hours 45 on the clock over Lord Howe's autumn change")
            << QByteArray("Australia/Lord_Howe") << at(2026, 4, 4, 9) << at(2026, 4, 5, 8, 45) << qint64(0);
        QTest::newRow("a minute short of a day, no change") << QByteArray("UTC") << at(2025, 3, 10, 9)
                                                            << at(2025, 3, 11, 8, 59) << qint64(0);
        QTest::newRow("36 hours, no change") << QByteArray("Europe/Berlin") << at(2025, 6, 1, 9)
                                             << at(2025, 6, 2, 21) << qint64(1);
    }
    void wholeDaysFollowTheWallClock() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(qint64, days);
        // The zone must be in place before the two moments are built, because a local QDateTime is
        // resolved with the zone in force.
        test::LocalTimeZone tz(zone.constData());
        // Made in the zone: the clock readings the table gives.
        const QDateTime earlier(from.date(), from.time());
        const QDateTime later(to.date(), to.time());
        // Makes the later moment the current time, so isMissed and the patient's day count measure
        // the same gap as wholeDaysApart. emplace destroys the clock installed by init before it
        // puts in the new one.
        _clock.emplace(clockSeam(), std::make_shared<test::FakeClock>(later));

        QCOMPARE(wholeDaysApart(earlier, later), days);
        // The order of the arguments does not matter; the result is a distance without a sign.
        QCOMPARE(wholeDaysApart(later, earlier), days);

        FakeRecordContext context;
        Appointment visit = appointment("a1", "p1", {"d1"}, earlier.toMSecsSinceEpoch());
        QCOMPARE(visit.date, earlier);
        QCOMPARE(visit.isMissed(), days >= 1);
        // Set after the isMissed check, since a done appointment does not count as missed whatever
        // its age.
        visit.isDone = true;
        context.add(visit);
        const Patient p = patient("p1", "Ann");
        QCOMPARE(p.daysSinceLastAppointment(), std::optional<qint64>(days));
        QCOMPARE(p.labels().value("Last visit"), QString::number(days) + " days ago");
    }

    void appointmentDerivedValues() {
        FakeRecordContext context;
        context.add(doctor("d1", "Dr. Lina", {"monday", "friday"}));
        context.add(doctor("d2", "Dr. Omar", {"sunday", "someday"}));
        context.add(patient("p1", "Ann"));

        // No doctor "ghost" exists in the context. Ids without a record are passed over, so
        // operators() has one member and the weekdays come from d1 alone.
        Appointment a = appointment("a1", "p1", {"d1", "ghost"}, nowMs(), true, 100, 120);
        a.preOpNotes = "A";
        QCOMPARE(a.title(), QString("Ann"));
        QCOMPARE(a.operators().size(), 1);
        QCOMPARE(a.availableWeekDays(), (QSet<int>{1, 5}));
        // The difference has no sign: 120 paid for 100 gives 20, and so does 80 paid for 100
        // further down.
        QCOMPARE(a.paymentDifference(), 20.0);
        // A done appointment shows a tick and its post-op notes, falling back to the pre-op notes
        // while the former are empty. Once isDone is false the pre-op notes show again, even
        // though post-op notes exist.
        QCOMPARE(a.subtitleLine1(), QString("\u2714\uFE0F A"));
        QCOMPARE(a.subtitleLine2(), QString("\U0001F468\u200D\u2695\uFE0F Dr. Lina"));
        a.postOpNotes = "B";
        QCOMPARE(a.subtitleLine1(), QString("\u2714\uFE0F B"));
        a.isDone = false;
        QCOMPARE(a.subtitleLine1(), QString("A"));
        a.paid = 80;
        QCOMPARE(a.paymentDifference(), 20.0);

        a.operatorsIDs << "d2";
        // Monday and Friday are 1 and 5 from d1; "sunday" and "someday" of d2 bring 0 and 7
        // between them. A word that is no weekday therefore still adds a number to the set and is
        // not dropped.
        QCOMPARE(a.availableWeekDays(), (QSet<int>{0, 1, 5, 7}));
        QCOMPARE(a.subtitleLine2(), QString("\U0001F468\u200D\u2695\uFE0F Dr. Lina, Dr. Omar"));
        a.operatorsIDs.clear();
        QCOMPARE(a.subtitleLine2(), QString());
        QVERIFY(a.availableWeekDays().isEmpty());

        a.toothEntries = {AppointmentToothEntry("11", "filling"), AppointmentToothEntry("12"),
                          AppointmentToothEntry("13", "crown"), AppointmentToothEntry("14", "filling")};
        // The summary skips the entry without a status, names "filling" once although two teeth
        // have it, and sorts: crown comes first even though filling is entered first.
        QCOMPARE(a.proceduresSummary(), QString("crown, filling"));

        a.imgs = {"first.jpg", "second.jpg"};
        QCOMPARE(a.avatar(), std::optional<QString>("first.jpg"));
        QVERIFY(!a.imageRowId());
        QVERIFY(a.labels().isEmpty());

        a.patientID = "nobody";
        // An unknown patient id and an absent one give the same title of two spaces, so callers
        // cannot test for an empty title.
        QCOMPARE(a.title(), QString("  "));
        a.patientID.reset();
        QCOMPARE(a.title(), QString("  "));
        QVERIFY(!a.patient());
    }

    // A doctor with a list of users is locked to everyone else except an administrator. A record
    // takes its state from its doctors, and the three kinds with doctors must agree.
    void locks_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("doctorLocked");
        QTest::addColumn<bool>("recordsLocked");  // all doctors of the record locked
        QTest::newRow("other doctor") << "u2" << "doctor" << true << true;
        QTest::newRow("other secretary") << "u2" << "secretary" << true << true;
        QTest::newRow("the user it is reserved to") << "u1" << "doctor" << false << false;
        QTest::newRow("administrator") << "u2" << "admin" << false << false;
    }
    void locks() {
        QFETCH(QString, userId);
        QFETCH(QString, role);
        QFETCH(bool, doctorLocked);
        QFETCH(bool, recordsLocked);
        LoggedIn user(userId, role);
        FakeRecordContext context;
        context.add(doctor("d1", "Dr. A", allDays(), {"u1"}));
        context.add(doctor("d2", "Dr. B"));
        // d1 is reserved to u1 and d2 to nobody, so d2 must be open for whichever user the row
        // logs in.
        QCOMPARE(context.doctors["d1"].locked(), doctorLocked);
        QVERIFY(!context.doctors["d2"].locked());

        Appointment a = appointment("a1", "p1", {"d1"}, nowMs());
        Expense e;
        e.operatorsIDs = {"d1"};
        Labwork l;
        l.operatorsIDs = {"d1"};
        QCOMPARE(a.locked(), recordsLocked);
        QCOMPARE(e.locked(), recordsLocked);
        QCOMPARE(l.locked(), recordsLocked);
        // One open doctor opens the record; no doctor at all locks nothing.
        a.operatorsIDs << "d2";
        e.operatorsIDs << "d2";
        l.operatorsIDs << "d2";
        QVERIFY(!a.locked() && !e.locked() && !l.locked());
        // An id without a doctor record counts like no doctor, so an appointment is not locked by
        // someone who cannot be found.
        a.operatorsIDs = {"ghost"};
        QVERIFY(!a.locked());
    }

    // ---- Doctor --------------------------------------------------------

    void doctorReading_data() {
#ifndef Q_MOC_RUN
        addReadingColumns();
        QTest::newRow("defaults") << R"({"id":"d1"})" << R"({"id":"d1"})" << "";
        QTest::newRow("camel keys") << R"({"id":"d1","title":"Dr. A","dutyDays":["monday"],"email":"a@b","lockToUserIDs":["u1"]})"
                                    << R"({"id":"d1","title":"Dr. A","dutyDays":["monday"],"email":"a@b","lockToUserIDs":["u1"]})"
                                    << "";
        // Doctors write camel names in JSON and read the snake names of the row as well. The
        // "locked" member has no effect on what is read.
        QTest::newRow("snake keys as JSON text")
            << R"({"id":"d1","duty_days":"[~monday~,~friday~]","lock_to_user_ids":"[~u1~]","locked":1})"
            << R"({"id":"d1","dutyDays":["monday","friday"],"lockToUserIDs":["u1"]})" << "";
        QTest::newRow("camel wins") << R"({"id":"d1","dutyDays":["monday"],"duty_days":["friday"]})"
                                    << R"({"id":"d1","dutyDays":["monday"]})" << "";
        // The full week is the default and is left out. An empty list means no duty days, a
        // different state, so the next case keeps it in the JSON form; leaving it out would turn
        // it into the full week on reading.
        QTest::newRow("all days left out")
            << R"({"id":"d1","dutyDays":["monday","tuesday","wednesday","thursday","friday","saturday","sunday"]})"
            << R"({"id":"d1"})" << "";
        QTest::newRow("no days kept") << R"({"id":"d1","dutyDays":[]})" << R"({"id":"d1","dutyDays":[]})" << "";
        // A value of the wrong shape falls back to the field's default, which for duty days is the
        // full week and not an empty list.
        QTest::newRow("days not a list") << R"({"id":"d1","dutyDays":5,"lock_to_user_ids":"u1"})" << R"({"id":"d1"})"
                                         << "";
        QTest::newRow("email as number") << R"({"id":"d1","email":5})" << "" << "type";
#endif
    }
    void doctorReading() { checkReading<Doctor>(true); }

    void doctorRowForm() {
#ifndef Q_MOC_RUN
        // Every column it writes, in the table's order.
        Doctor d = Doctor::fromJson(parsed(R"({"id":"d1","title":"Dr. A","dutyDays":["monday"],"archived":true})"));
        // The row uses snake column names and stores both lists as text, with "[]" for an empty
        // one, while the JSON form of the same doctor uses camel names and leaves defaults out.
        QCOMPARE(dumped(d.toDatabaseJson()),
                 expand(R"({"id":"d1","title":"Dr. A","email":"","duty_days":"[~monday~]","lock_to_user_ids":"[]","archived":true,"created_at":$NOW,"updated_at":$NOW})"));
        QVERIFY(Doctor::fromJson(d.toDatabaseJson()) == d);
#endif
    }

    void doctorLabelsFollowAppointments() {
        FakeRecordContext context;
        const Doctor d = doctor("d1", "Dr. A");
        QCOMPARE(d.labels(), (LabelMap{{"upcomingAppointments", "0"}, {"pastAppointments", "0"}}));
        context.add(appointment("a1", "p1", {"d1"}, nowMs() + kDayMs));
        context.add(appointment("a2", "p1", {"d1"}, nowMs() - kDayMs));
        // Differs from a2 in being done. Just one of the two is counted as past, so the label is
        // not a count of everything that lies behind.
        context.add(appointment("a3", "p1", {"d1"}, nowMs() - kDayMs, true));
        Appointment archived = appointment("a4", "p1", {"d1"}, nowMs() + 2 * kDayMs);
        archived.archived = true;
        context.add(archived);
        QCOMPARE(d.labels(), (LabelMap{{"upcomingAppointments", "1"}, {"pastAppointments", "1"}}));
        // The archived a4, two days ahead, now counts too and raises the upcoming number to 2. a1
        // stays first because it is the earlier one.
        context.setShowArchived(true);
        QCOMPARE(d.labels().value("upcomingAppointments"), QString("2"));
        QCOMPARE(d.upcomingAppointments().first().id, QString("a1"));
    }

    // ---- Expense -------------------------------------------------------

    void expenseReading_data() {
#ifndef Q_MOC_RUN
        addReadingColumns();
        // The title is derived from the local date and is written although it was not given. The
        // date goes out in whole hours, so the minutes of 14:05 are lost in this form.
        QTest::newRow("defaults: dated now") << R"({"id":"e1"})"
                                             << R"({"id":"e1","title":"2025-03-10","date":$HOURS})" << "";
        // 480000 hours are exactly 20000 days, midnight UTC on 4 October 2024. In the test's zone
        // that is 05:30 on the same day, hence the title.
        QTest::newRow("camel keys")
            << R"({"id":"e1","note":"gloves","amount":25,"paid":true,"date":480000,"issuer":"Supply Co","phoneNumber":"555",
                   "items":["gloves"],"tags":["monthly"],"operatorsIDs":["d1"]})"
            << R"({"id":"e1","title":"2024-10-04","note":"gloves","amount":25.0,"paid":true,"date":480000,"issuer":"Supply Co","phoneNumber":"555","items":["gloves"],"tags":["monthly"],"operatorsIDs":["d1"]})"
            << "";
        // The row names differ from the JSON ones: description is read as the note and locked as
        // paid. The millisecond date 1728000000000 is divided down to 480000 on writing.
        QTest::newRow("row columns")
            << R"({"id":"e1","date":1728000000000,"amount":12.5,"description":"X","items":"[~a~,~b~]","locked":1,
                   "issuer":"I","phone_number":"555","tags":"[~t~]","operators_ids":"[~d1~]","archived":0})"
            << R"({"id":"e1","archived":false,"title":"2024-10-04","note":"X","amount":12.5,"paid":true,"date":480000,"issuer":"I","phoneNumber":"555","items":["a","b"],"tags":["t"],"operatorsIDs":["d1"]})"
            << "";
        QTest::newRow("note wins over description") << R"({"id":"e1","note":"A","description":"B","date":480000})"
                                                    << R"({"id":"e1","title":"2024-10-04","note":"A","date":480000})"
                                                    << "";
        // A given false for paid is an answer and not a gap, so locked is not consulted. As a
        // default value it is then left out of the output.
        QTest::newRow("paid wins over locked") << R"({"id":"e1","paid":false,"locked":1,"date":480000})"
                                               << R"({"id":"e1","title":"2024-10-04","date":480000})" << "";
        QTest::newRow("paid as text") << R"({"id":"e1","paid":"TRUE","date":480000})"
                                      << R"({"id":"e1","title":"2024-10-04","paid":true,"date":480000})" << "";
        // For expenses the units are hours and milliseconds, and the limit is 10^10, which itself
        // still means hours. One more is milliseconds: 10000000001 / 3600000 is 2777.78, written
        // as 2777.
        QTest::newRow("date 10,000,000,001 is milliseconds") << R"({"id":"e1","date":10000000001})"
                                                              << R"({"id":"e1","title":"1970-04-26","date":2777})" << "";
        QTest::newRow("date 10,000,000,000 read as hours is out of range") << R"({"id":"e1","date":10000000000})"
                                                                           << "" << "format";
        QTest::newRow("amount as text") << R"({"id":"e1","amount":"25","date":480000})"
                                        << R"({"id":"e1","title":"2024-10-04","amount":25.0,"date":480000})" << "";
        QTest::newRow("amount not numeric") << R"({"id":"e1","amount":"x"})" << "" << "format";
        QTest::newRow("date as text") << R"({"id":"e1","date":"480000"})" << "" << "type";
        QTest::newRow("issuer as list") << R"({"id":"e1","issuer":["x"]})" << "" << "type";
        QTest::newRow("items not a list") << R"({"id":"e1","items":"gloves","date":480000})"
                                          << R"({"id":"e1","title":"2024-10-04","date":480000})" << "";
#endif
    }
    // Not exact, because a date with minutes, such as the default one at 14:05, comes back from
    // the JSON form at the start of its UTC hour.
    void expenseReading() { checkReading<Expense>(false); }

    void expenseDatesInJsonRoundDown() {
        Expense e;
        const qint64 hour = 480000;
        // The extra 40 minutes must vanish and not push the value to the next hour, as rounding to
        // the nearest would.
        e.date = QDateTime::fromMSecsSinceEpoch(hour * kHourMs + 40 * 60000);
        QCOMPARE(e.toJson()["date"].get<qint64>(), hour);
        // Just before midnight stays on its day.
        e.date = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
        const Expense copy = Expense::fromJson(e.toJson());
        QCOMPARE(copy.date.date(), QDate(2024, 12, 31));
        QCOMPARE(copy.title(), QString("2024-12-31"));
    }

    void expenseRowFormKeepsEveryField() {
#ifndef Q_MOC_RUN
        // Every column it writes, in the table's order.
        Expense e = Expense::fromJson(parsed(
            R"({"id":"e1","note":"gloves","amount":25,"paid":true,"issuer":"Supply Co","phoneNumber":"555",
                "items":["gloves","masks"],"tags":["monthly"],"operatorsIDs":["d1"]})"));
        // A moment 2 minutes and 3.456 seconds past the hour. The JSON form would drop that
        // remainder; the last check shows that the row form keeps it.
        e.date = QDateTime::fromMSecsSinceEpoch(1728000123456);
        QCOMPARE(dumped(e.toDatabaseJson()),
                 expand(R"({"id":"e1","date":1728000123456,"amount":25.0,"description":"gloves","items":"[~gloves~,~masks~]","locked":true,"created_at":$NOW,"updated_at":$NOW,"issuer":"Supply Co","phone_number":"555","tags":"[~monthly~]","operators_ids":"[~d1~]"})"));
        const Expense back = Expense::fromJson(e.toDatabaseJson());
        QVERIFY(back == e);
        QCOMPARE(back.date.toMSecsSinceEpoch(), 1728000123456);
#endif
    }

    void expenseLabels() {
#ifndef Q_MOC_RUN
        Expense e = Expense::fromJson(parsed(R"({"id":"e1","issuer":"Supply Co","amount":25,"tags":["a","b"]})"));
        e.date = QDateTime(QDate(2025, 3, 10), QTime(9, 0));
        QCOMPARE(e.title(), QString("2025-03-10"));
        LabelMap labels = e.labels();
        // Two zero-width keys stand for the two tags, numbered by length as in the patient's
        // labels, and they come after the named ones.
        QCOMPARE(labels.keys(),
                 (QStringList{"issuer", "status", "month", "amount", QString(1, QChar(0x200B)), QString(2, QChar(0x200B))}));
        QCOMPARE(labels.value("issuer"), QString("Supply Co"));
        QCOMPARE(labels.value("status"), QString("Due"));
        QCOMPARE(labels.value("month"), QString("Mar 2025"));
        QCOMPARE(labels.value("amount"), QString("25.0"));
        e.paid = true;
        // The labels are built from the current language on each call, so the same expense must
        // give new texts after the switch. The title keeps its fixed year-month-day form.
        locale().setCurrentIndex(1);
        labels = e.labels();
        QCOMPARE(labels.value("status"), txt("paid"));
        QCOMPARE(labels.value("month"), formatDatePattern(e.date, "MMM yyyy", locale().s().code()));
        // Shows that the month name really changed with the language; the line above would also
        // hold if the language had no effect on either side.
        QVERIFY(labels.value("month") != QString("Mar 2025"));
        QCOMPARE(e.title(), QString("2025-03-10"));
#endif
    }

    // ---- Labwork -------------------------------------------------------

    void labworkReading_data() {
#ifndef Q_MOC_RUN
        addReadingColumns();
        QTest::newRow("defaults: dated now") << R"({"id":"l1"})"
                                             << R"({"id":"l1","title":"2025-03-10","date":$HOURS})" << "";
        QTest::newRow("camel keys")
            << R"({"id":"l1","operatorsIDs":["d1","d2"],"patientID":"p1","note":"crown","paid":1,"price":"300",
                   "date":480000,"lab":"Lab A","phoneNumber":"555","delivered":"true"})"
            << R"({"id":"l1","title":"2024-10-04","operatorsIDs":["d1","d2"],"patientID":"p1","note":"crown","price":300.0,"paid":true,"date":480000,"lab":"Lab A","phoneNumber":"555","delivered":true})"
            << "";
        // With operators_ids present the list comes from there and doctor_id adds nothing. Both
        // name d1, which appears once in the result.
        QTest::newRow("row columns")
            << R"({"id":"l1","patient_id":"p1","doctor_id":"d1","date":1728000000000,"description":"crown","delivered":1,
                   "paid":0,"locked":0,"price":300.0,"lab":"Lab A","phone_number":"555","operators_ids":"[~d1~,~d2~]"})"
            << R"({"id":"l1","title":"2024-10-04","operatorsIDs":["d1","d2"],"patientID":"p1","note":"crown","price":300.0,"date":480000,"lab":"Lab A","phoneNumber":"555","delivered":true})"
            << "";
        // A row that has doctor_id alone still yields a list of one doctor. Null and empty text,
        // in the next two cases, yield no doctor and not a list with an empty id.
        QTest::newRow("doctor_id alone") << R"({"id":"l1","doctor_id":"d1","date":480000})"
                                         << R"({"id":"l1","title":"2024-10-04","operatorsIDs":["d1"],"date":480000})"
                                         << "";
        QTest::newRow("null doctor_id") << R"({"id":"l1","doctor_id":null,"operators_ids":null,"date":480000})"
                                        << R"({"id":"l1","title":"2024-10-04","date":480000})" << "";
        QTest::newRow("empty doctor_id") << R"({"id":"l1","doctor_id":"","date":480000})"
                                         << R"({"id":"l1","title":"2024-10-04","date":480000})" << "";
        QTest::newRow("camel wins") << R"({"id":"l1","operatorsIDs":["d1"],"operators_ids":["d2"],"doctor_id":"d3","patientID":"p1","patient_id":"p2","date":480000})"
                                    << R"({"id":"l1","title":"2024-10-04","operatorsIDs":["d1"],"patientID":"p1","date":480000})"
                                    << "";
        // Half an hour past the full hour: 1728001800000 / 3600000 is 480000.5, and the fraction
        // is dropped.
        QTest::newRow("date in milliseconds") << R"({"id":"l1","date":1728001800000})"
                                              << R"({"id":"l1","title":"2024-10-04","date":480000})" << "";
        QTest::newRow("price not numeric") << R"({"id":"l1","price":"a lot"})" << "" << "format";
        QTest::newRow("lab as number") << R"({"id":"l1","lab":7})" << "" << "type";
        QTest::newRow("patient as number") << R"({"id":"l1","patientID":7})" << "" << "type";
#endif
    }
    // Labwork combines both exceptions: hour dates rule out exact equality after the JSON form,
    // and an absent patient comes back from the row as "".
    void labworkReading() { checkReading<Labwork>(false, absentPatientComesBackEmpty<Labwork>); }

    void labworkRowForm() {
#ifndef Q_MOC_RUN
        // Every column it writes, in the table's order.
        Labwork l = Labwork::fromJson(parsed(
            R"({"id":"l1","operatorsIDs":["d1","d2"],"note":"crown","price":300,"lab":"Lab A","phoneNumber":"555","delivered":true})"));
        l.date = QDateTime::fromMSecsSinceEpoch(1728000123456);
        // The row writes doctor_id next to the full list, filled with the first doctor, d1.
        // Reading must prefer operators_ids, or d2 would be lost and the comparison below would
        // fail.
        QCOMPARE(dumped(l.toDatabaseJson()),
                 expand(R"({"id":"l1","patient_id":"","doctor_id":"d1","date":1728000123456,"description":"crown","delivered":true,"paid":false,"locked":0,"created_at":$NOW,"updated_at":$NOW,"price":300.0,"lab":"Lab A","phone_number":"555","operators_ids":"[~d1~,~d2~]"})"));
        Labwork back = Labwork::fromJson(l.toDatabaseJson());
        QCOMPARE(back.patientID, std::optional<QString>(""));
        back.patientID.reset();
        QVERIFY(back == l);

        // Done last because it alters the record that was compared. Without doctors the doctor_id
        // column is null, not an empty text as patient_id is.
        l.operatorsIDs.clear();
        QVERIFY(l.toDatabaseJson()["doctor_id"].is_null());
#endif
    }

    void labworkLabels() {
#ifndef Q_MOC_RUN
        FakeRecordContext context;
        context.add(doctor("d1", "Dr. A"));
        context.add(doctor("d2", "Dr. B"));
        context.add(patient("p1", "Ann"));
        // "ghost" stands between two known doctors, so the joined label shows that an unknown id
        // leaves neither a gap nor a stray comma.
        Labwork l = Labwork::fromJson(parsed(R"({"id":"l1","operatorsIDs":["d1","ghost","d2"],"patientID":"p1","paid":true})"));
        l.date = QDateTime(QDate(2025, 3, 10), QTime(9, 0));
        LabelMap labels = l.labels();
        QCOMPARE(labels.keys(), (QStringList{"Laboratory", "Month", "Patient", "Paid", "doctors"}));
        // The fallback "absent" tells an empty laboratory apart from a missing key: the key exists
        // here with an empty value.
        QCOMPARE(labels.value("Laboratory", "absent"), QString(""));
        QCOMPARE(labels.value("Month"), QString("Mar 2025"));
        QCOMPARE(labels.value("Patient"), QString("Ann"));
        QCOMPARE(labels.value("Paid"), QString("Paid"));
        QCOMPARE(labels.value("doctors"), QString("Dr. A, Dr. B"));
        QCOMPARE(l.title(), QString("2025-03-10"));

        l.patientID = "nobody";
        l.paid = false;
        labels = l.labels();
        QCOMPARE(labels.value("Patient"), QString("Unknown"));
        QCOMPARE(labels.value("Paid"), QString("Due"));
        QVERIFY(!l.patient());
        // Looking up an unknown patient must not create an entry for it in the context, as an
        // indexing access to a map can do.
        QVERIFY(!context.patients.contains("nobody"));
#endif
    }

private:
    // Optional so that init can install the fake clock for a test and cleanup can take it out
    // again at a fixed moment, not just when the test object is destroyed.
    std::optional<test::InstalledSeam<Clock>> _clock;
};

// The test class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it
// has to be included below, after the full class definition.
KALVO_CORE_TEST_MAIN(TestRecords)
#include "test_records.moc"

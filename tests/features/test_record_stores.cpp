// The record stores over a real SQLite file: a restart gives back every
// field; every save rule with its sentence; the conflict window; the doctor
// filter for each role; forwarding to the Doctor PC only while connected;
// one reload per synchronisation; failed row writes reach the caller; early
// dates survive; saves made while a load is under way stay; archiving writes;
// a patient's totals of done appointments follow saves, archiving,
// deletion and a restart.
#include <QRegularExpression>
#include <optional>

#include "core/current_user.h"
#include "core/printed_form.h"
#include "support/appointment_changes.h"
#include "support/fake_clock.h"
#include "support/fake_current_user.h"
#include "support/fake_lan_client.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_timers.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// Duty days default to the full week, so an appointment dated tomorrow passes the duty-day rule
// whatever weekday the test runs on. Tests of that rule pass a shorter list instead.
Doctor doctor(const QString& id, const QString& name, QStringList days = allDays()) {
    Doctor d;
    d.id = id;
    d.setTitle(name);
    d.dutyDays = std::move(days);
    return d;
}

Patient patient(const QString& id, const QString& name, QStringList tags = {}) {
    Patient p;
    p.id = id;
    p.setTitle(name);
    p.tags = std::move(tags);
    return p;
}

// Tomorrow at 10:00, local time.
QDateTime tomorrowAt(int hour, int minute = 0) {
    // A date on the next day passes the rule that an appointment which is not done must lie in the
    // future. It is built from clock::now(), so it follows a fake clock when one is installed.
    return QDateTime(clock::now().date().addDays(1), QTime(hour, minute));
}

// The record is left not done, without teeth and with no archived flag set. Rows hold that flag,
// so a test that compares a whole record with one read back must set it to false itself.
Appointment appointment(const QString& id, const QString& patientId, QStringList doctors, QDateTime date) {
    Appointment a;
    a.id = id;
    a.patientID = patientId;
    a.operatorsIDs = std::move(doctors);
    a.date = std::move(date);
    return a;
}

// The marker for a result that did not settle is neither empty nor one of the stores' sentences,
// so a comparison with "" or with an expected message fails and shows what happened.
QString failure(const Pending<void>& pending) {
    if (!test::waitSettled(pending)) return QStringLiteral("(not settled)");
    return test::settledError(pending);
}

// What a save's result said: the sentence of a refused record or the error
// of its row write, "" when written. A save that threw instead fails the test.
#define OUTCOME(call) failure(call)

// One store of a kind that follows the synchronisations, made apart from
// a store set (over the same database) so that it can be destroyed alone.
struct LoneStore {
    // A shared_ptr<void> keeps the deleter of the store it was made from, so stores of three types
    // fit one field. The two functions below hold plain pointers into it and can be called only
    // while it lives; assigning an empty LoneStore drops all three together.
    std::shared_ptr<void> store;
    std::function<void()> init;
    std::function<Pending<void>()> firstLoad;
};

LoneStore loneStore(const QString& table, test::StoreSet& stores) {
    LoneStore lone;
    auto hold = [&lone](auto made) {
        // The plain pointer is read here and in the next line before made is moved into
        // lone.store. After the move made is empty, and a get() there would give the lambdas a
        // null pointer. The plain pointer also leaves lone.store as the one owner, so clearing it
        // destroys the store.
        lone.init = [raw = made.get()] { raw->init(); };
        lone.firstLoad = [raw = made.get()] { return raw->firstLoad(); };
        lone.store = std::move(made);
    };
    // Patients gets a function that returns the set's appointments by reference, and the stores
    // take settings or archived from the same set. The set therefore has to outlive the lone
    // store, which the calling test ensures by declaring stores first.
    if (table == "patients")
        hold(std::make_shared<Patients>([&stores]() -> const Appointments& { return stores.appointments; }, false,
                                        stores.archived));
    else if (table == "appointments")
        hold(std::make_shared<Appointments>(stores.settings, false, stores.archived));
    else
        hold(std::make_shared<Doctors>(false, stores.archived));
    return lone;
}

// A message counts once even when it holds the text twice. Tests pass "items from patients table",
// the part of "Loaded 1 items from patients table" after the number, so the count of loads does
// not depend on how many rows were read.
int countPlain(const test::LogCapture& log, const QString& text) {
    int n = 0;
    for (const auto& m : log.plainMessages()) n += m.contains(text) ? 1 : 0;
    return n;
}


// Writes the appointment's row past the store, as a LAN peer or a restore does.
bool writeRowPastTheStore(const Appointment& appointment) {
    // toDatabaseJson is called on a copy, which leaves the caller's record as it was passed.
    Appointment stamped = appointment;
    Model::Json row = stamped.toDatabaseJson();
    for (auto& [key, value] : row.items()) {
        // SQLite has no boolean type and holds flags as 1 and 0. The loop takes value by
        // reference, so the change is made in the row itself before it is written.
        if (value.is_boolean()) value = value.get<bool>() ? 1 : 0;
    }
    // Errors go back as false because QVERIFY returns without a value and so cannot stand in a
    // function returning bool. Callers wrap the call in QVERIFY to make the test fail.
    auto database = db::DatabaseHelper::database();
    if (!test::waitSettled(database) || database.hasError()) return false;
    auto written = database.value().insertOrReplace(QStringLiteral("appointments"), row);
    return test::waitSettled(written) && !written.hasError();
}

// The store hears nothing of this: it goes on holding the record until it reads the table, or this
// id's row, again. Tests use that to stand for a deletion that came from elsewhere.
bool deleteRowPastTheStore(const QString& id) {
    auto database = db::DatabaseHelper::database();
    if (!test::waitSettled(database) || database.hasError()) return false;
    auto deleted = database.value().deleteById(QStringLiteral("appointments"), id);
    return test::waitSettled(deleted) && !deleted.hasError();
}

// Everything the index answers for every key it holds, keys sorted: each
// bucket's ids in order, the totals and first appointments with and
// without the archived ones, each doctor's counts, and the key counts.
QStringList indexDump(const AppointmentBucketIndex& index) {
    // An appointment is listed under "all" and under at most one of the other three buckets. One
    // dated exactly now and not done is in "all" alone, so "all" is dumped too and not taken as
    // the sum of the others.
    const QList<AppointmentBucket> buckets{AppointmentBucket::upcoming, AppointmentBucket::done,
                                           AppointmentBucket::past, AppointmentBucket::all};
    QStringList out;
    QStringList patients = index.patientKeys();
    // Keys are sorted because their order may differ between an index changed step by step and one
    // built at once. The ids within a bucket are not sorted: their order is the store's, and a
    // wrong order has to show as a difference.
    patients.sort();
    for (const QString& p : patients) {
        QStringList line{"patient " + p};
        for (AppointmentBucket b : buckets) line << index.idsOfPatient(p, b).join(',');
        for (bool withArchived : {true, false}) {
            const DoneTotals t = index.doneTotalsOfPatient(p, withArchived);
            // QString::number writes a double with six significant digits, which is exact for the
            // whole amounts the dumped appointments carry, such as 100 and 80. A missing latest
            // date prints as an empty field, so it still differs from a present one.
            line << QString::number(t.prices) << QString::number(t.payments)
                 << (t.latest ? t.latest->toString(Qt::ISODateWithMs) : QString()) << QString::number(t.latestWallClockMs)
                 << index.firstOfPatient(p, withArchived);
        }
        out << line.join(" | ");
    }
    QStringList doctors = index.doctorKeys();
    doctors.sort();
    for (const QString& d : doctors) {
        QStringList line{"doctor " + d};
        for (AppointmentBucket b : buckets) {
            line << index.idsOfDoctor(d, b).join(',');
            // The count read where the appointments are filed, and beside
            // it the one made from the copied list, which it must equal.
            for (bool withArchived : {true, false})
                line << QString("%1=%2")
                            .arg(index.countOfDoctor(d, b, withArchived))
                            .arg(index.AppointmentIndex::countOfDoctor(d, b, withArchived));
        }
        out << line.join(" | ");
    }
    out << QString("%1 patients, %2 doctors").arg(index.patientCount()).arg(index.doctorCount());
    return out;
}

}  // namespace

// Qt Test calls init before and cleanup after each test function, and for a data-driven one around
// each of its rows. Every row so starts with a fresh home, short reload timers and nobody logged
// in. A restart is played inside one test by destroying one StoreSet and making another while the
// home stays.
class TestRecordStores : public QObject {
    Q_OBJECT
    // The logged-in user while it holds one; nobody otherwise.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};
private slots:
    void init();
    void cleanup();

    void restartGivesBackEveryField();
    void unreadableRowIsSkipped();
    void saveRules_data();
    void saveRules();
    void blankToothEntriesAreDropped();
    void conflictWindowFromSetting_data();
    void conflictWindowFromSetting();
    void conflictAt44And45Minutes();
    void conflictRules();
    void doctorFilterByRole_data();
    void doctorFilterByRole();
    void forwardingWhileTheClientTakesRecords();
    void dataSyncedReloadsThreeStoresOnce();
    void aFollowingStoreReloadsAfterEachSyncWhileItLives_data();
    void aFollowingStoreReloadsAfterEachSyncWhileItLives();
    void connectedAtInitPullsThenReloads();
    void failedRowWriteReachesTheCaller();
    void deleteItemRemovesRowAndLogs();
    void indexesAndDoctorLabelsFollowAppointments();
    void indexKeepsTheStoresOrderInEveryBucket();
    void firstAppointmentIsTheFirstOfThePatientsList();
    void incrementalIndexEqualsARebuiltOne_data();
    void incrementalIndexEqualsARebuiltOne();
    void rowsWithTheSameToothEntriesReadApart();
    void patientDoneTotalsFollowAppointments();
    void suggestionLists();
    void earlyDatesSurviveARestart_data();
    void earlyDatesSurviveARestart();
    void changesDuringALoadStay_data();
    void changesDuringALoadStay();
    void archivingFromAListSurvivesARestart();
    void setDoneKeepsTheStoredFlagWhenTheSaveFails_data();
    void setDoneKeepsTheStoredFlagWhenTheSaveFails();

private:
    // Holds the directory with the database file. It lives from init to cleanup, longer than the
    // store sets made in a test, which is what lets a second set read what the first one wrote.
    std::unique_ptr<test::TemporaryHome> _home;
    // Optional, so the seam can be put in and taken out at fixed points of init and cleanup
    // instead of living as long as the test object.
    std::optional<test::InstalledSeam<Timers>> _timers;
};

void TestRecordStores::init() {
    // The home comes first, before a store can open the database, so each test works on a file of
    // its own.
    _home = std::make_unique<test::TemporaryHome>();
    // Reloads wait a moment, not the real interval.
    _timers.emplace(timersSeam(), std::make_shared<test::ShortTimers>(
                                      test::ShortTimers::Lengths{{Interval::storeReload, std::chrono::milliseconds(1)}}));
    _user.clear();
}

void TestRecordStores::cleanup() {
    // Work the stores left queued is run while the home and the short timers are still in place;
    // after the resets below it would meet the real timers and a removed directory.
    QVERIFY(test::runQueued());
    _user.clear();
    // The local settings outlive a single test. Without this line a row of doctorFilterByRole that
    // turned the switch on would leave it on for the tests after it.
    localSettings().doctorsSeeOnlyOwn = false;
    _timers.reset();
    _home.reset();
}

void TestRecordStores::restartGivesBackEveryField() {
    Doctor savedDoctor;
    Patient savedPatient;
    Appointment savedAppointment;
    {
        // This set ends with the block, which plays the closing of the program. The second set
        // further down opens the same file and has nothing but the rows to go by.
        test::StoreSet first;
        QVERIFY(first.loaded());
        Doctor d = doctor("d1", "Dr. Lina", {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"});
        // The fields are given values of their own because one left at its default would compare
        // equal even if it were not written. A field added to these records needs a value here to
        // be covered.
        d.email = "lina@clinic.test";
        d.lockToUserIDs = {"u7"};
        Patient p = patient("p1", "Ann Smith", {"vip", "child"});
        p.birth = 1980;
        p.gender = 1;
        p.phone = "555-0101";
        p.email = "ann@example.test";
        p.address = "1 Main St";
        p.notes = "Prefers mornings";
        p.teeth = {{"11", "chipped"}};
        p.medicalHistory = "asthma";
        p.allergies = "penicillin";
        p.medications = "inhaler";
        p.medicalAlerts = "latex";
        p.bloodPressure = "120/80";
        p.emergencyContact = "Bob";
        p.requiresAntibiotic = true;
        p.smoker = true;
        p.profileImage = "face_1a2b3c4d.jpg";
        Appointment a = appointment("a1", "p1", {"d1"}, tomorrowAt(14, 5));
        a.preOpNotes = "check";
        a.postOpNotes = "fine";
        a.prescriptions = {"Amoxicillin 500mg"};
        a.price = 150.5;
        a.paid = 100;
        a.imgs = {"x_11111111.jpg"};
        a.toothEntries = {AppointmentToothEntry("11", "filling", "deep", {"t_22222222.jpg"}, true)};

        // Rows always hold the flag, so records come back with it set.
        d.archived = false;
        p.archived = false;
        a.archived = false;
        QCOMPARE(OUTCOME(first.doctors.set(d)), QString());
        QCOMPARE(OUTCOME(first.patients.set(p)), QString());
        QCOMPARE(OUTCOME(first.appointments.set(a)), QString());
        QVERIFY(test::runQueued());
        // The records are copied out of the stores after saving, not taken from d, p and a,
        // because saving adds to them: the patient's createdAt is present below though the test
        // did not set it.
        savedDoctor = *first.doctors.find("d1");
        savedPatient = *first.patients.find("p1");
        savedAppointment = *first.appointments.find("a1");
        QVERIFY(savedPatient.createdAt.has_value());
    }
    // The log is captured from here on, so the line about the loaded appointment can come only
    // from the second set.
    test::LogCapture log;
    test::StoreSet second;
    QVERIFY(second.loaded());
    QVERIFY(log.containsPlain("Loaded 1 items from appointments table"));
    // Checked before the lines below dereference the results of find, which is null for an absent
    // id.
    QVERIFY(second.doctors.find("d1") && second.patients.find("p1") && second.appointments.find("a1"));
    // The JSON texts are compared before the records themselves, because a failing QCOMPARE prints
    // both texts and so shows the field that differs, while the QVERIFY of == reports just that it
    // was false.
    QCOMPARE(QString::fromStdString(second.doctors.find("d1")->toJson().dump()), QString::fromStdString(savedDoctor.toJson().dump()));
    QCOMPARE(QString::fromStdString(second.patients.find("p1")->toJson().dump()), QString::fromStdString(savedPatient.toJson().dump()));
    QCOMPARE(QString::fromStdString(second.appointments.find("a1")->toJson().dump()), QString::fromStdString(savedAppointment.toJson().dump()));
    QVERIFY(*second.doctors.find("d1") == savedDoctor);
    QVERIFY(*second.patients.find("p1") == savedPatient);
    QVERIFY(*second.appointments.find("a1") == savedAppointment);
}

void TestRecordStores::unreadableRowIsSkipped() {
    {
        test::StoreSet first;
        QVERIFY(first.loaded());
        QCOMPARE(OUTCOME(first.patients.set(patient("good", "Good"))), QString());
        // A row as a peer might leave it: a birth year that is no number.
        auto db = db::DatabaseHelper::database();
        QVERIFY(test::waitSettled(db));
        // The bad row starts as a copy of a readable one and differs in its id and birth year
        // alone, so the birth year is what makes it unreadable.
        Patient copy = *first.patients.find("good");
        db::Row bad = copy.toDatabaseJson();
        bad["id"] = "bad";
        bad["birth"] = "nineteen";
        auto written = db.value().insertOrReplace("patients", bad);
        QVERIFY(test::waitSettled(written));
        // SQLite keeps text that is no number as text even in a numeric column, so the write
        // itself succeeds and the trouble appears when the row is read.
        QCOMPARE(test::settledError(written), QString());
    }
    test::LogCapture log;
    test::StoreSet second;
    QVERIFY(second.loaded());
    // One unreadable row costs that record and not the load: the good patient is there, and the
    // count in the log covers the records that were read.
    QCOMPARE(second.patients.docs().keys(), QStringList{"good"});
    QVERIFY(log.containsPlain("Skipped unreadable row bad of patients table"));
    QVERIFY(log.containsPlain("Loaded 1 items from patients table"));
    // The row is skipped within the load. It must not count as a failed load, which would be tried
    // again and meet the same row.
    QVERIFY(!log.containsPlain("Retry failed"));
}

void TestRecordStores::saveRules_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    // The dates go into the JSON as milliseconds since the epoch, the form in which appointments
    // keep them.
    const QString future = QString::number(tomorrowAt(10).toMSecsSinceEpoch());
    const QString lastWeek = QString::number(clock::now().addDays(-7).toMSecsSinceEpoch());
    // Builds an appointment dated tomorrow around the given fields, with a comma after the date
    // only when there are fields to follow. The doctor d1 in these rows is not stored, and an
    // unknown doctor sets no duty days, so the weekday of tomorrow does not matter.
    auto appt = [&](const QString& fields) { return R"({"id":"n1","date":)" + future + (fields.isEmpty() ? "" : ",") + fields + "}"; };

    QTest::newRow("patient blank name") << "patients" << R"({"id":"p9","title":"   "})" << "Patient name cannot be empty";
    // The padding does not count as a blank name: what is left after trimming decides.
    QTest::newRow("patient padded name") << "patients" << R"({"id":"p9","title":" Ann "})" << "";
    QTest::newRow("doctor empty name") << "doctors" << R"({"id":"d9","title":""})" << "Doctor name cannot be empty";
    QTest::newRow("doctor named") << "doctors" << R"({"id":"d9","title":"Dr. B"})" << "";
    // This row lacks an issuer as well, yet the amount's sentence is expected. It fixes the order
    // of the checks: amount first, then issuer.
    QTest::newRow("expense amount first") << "expenses" << R"({"id":"e1","amount":0})"
                                          << "Expense amount must be greater than zero";
    QTest::newRow("expense negative") << "expenses" << R"({"id":"e1","amount":-3,"issuer":"A"})"
                                      << "Expense amount must be greater than zero";
    QTest::newRow("expense blank issuer") << "expenses" << R"({"id":"e1","amount":12.5,"issuer":"  "})"
                                          << "Expense issuer cannot be empty";
    QTest::newRow("expense fine") << "expenses" << R"({"id":"e1","amount":12.5,"issuer":"Depot"})" << "";
    // With both patient and doctor missing the patient's sentence is given, so the patient is
    // checked first.
    QTest::newRow("labwork nothing") << "labworks" << R"({"id":"l1"})" << "Labwork must have a patient selected";
    QTest::newRow("labwork empty patient") << "labworks" << R"({"id":"l1","patientID":"","operatorsIDs":["d1"]})"
                                           << "Labwork must have a patient selected";
    QTest::newRow("labwork no doctor") << "labworks" << R"({"id":"l1","patientID":"p1"})"
                                       << "Labwork must have a doctor selected";
    QTest::newRow("labwork fine") << "labworks" << R"({"id":"l1","patientID":"p1","operatorsIDs":["d1"]})" << "";
    QTest::newRow("appointment blank patient")
        << "appointments" << appt(R"("patient_id":"   ","operators_ids":["d1"])")
        << "Please select a patient before saving this appointment.";
    QTest::newRow("appointment no patient") << "appointments" << appt(R"("operators_ids":["d1"])")
                                            << "Please select a patient before saving this appointment.";
    // Two entries are present, but an empty and a blank id name no doctor, so the list counts as
    // having none.
    QTest::newRow("appointment blank doctors") << "appointments" << appt(R"("patient_id":"p1","operators_ids":[""," "])")
                                               << "Please select at least one doctor for this appointment.";
    // The ids " 11" and "11" differ as text and are the same tooth once trimmed. The message names
    // it in its trimmed form.
    QTest::newRow("appointment duplicate tooth")
        << "appointments"
        << appt(R"("patient_id":"p1","operators_ids":["d1"],"tooth_entries":[{"tooth_id":" 11"},{"tooth_id":"11"}])")
        << "Each tooth can only be referenced once in an appointment. Remove duplicates for tooth 11.";
    QTest::newRow("appointment done without teeth")
        << "appointments" << appt(R"("patient_id":"p1","operators_ids":["d1"],"is_done":true)")
        << "Please document at least one treated tooth before marking this appointment as done.";
    // Being done lifts the rule about future dates. The next row has the same date and tooth
    // without the done flag and is refused.
    QTest::newRow("appointment done last week")
        << "appointments"
        << R"({"id":"n1","date":)" + lastWeek +
               R"(,"patient_id":"p1","operators_ids":["d1"],"is_done":true,"tooth_entries":[{"tooth_id":"11"}]})"
        << "";
    QTest::newRow("appointment past not done")
        << "appointments"
        << R"({"id":"n1","date":)" + lastWeek + R"(,"patient_id":"p1","operators_ids":["d1"],"tooth_entries":[{"tooth_id":"11"}]})"
        << "Appointment time must be in the future unless it is marked as done.";
    // The text "sunday:" marks a row that is not JSON. The doctor ids follow it, joined by "+",
    // and the test works out the date when it runs.
    QTest::newRow("appointment on a weekday off") << "appointments" << "sunday:weekdays"
                                                  << "Selected date is outside the duty days of the assigned doctor(s).";
    // One assigned doctor on duty is enough: "weekdays" is off on Sunday, "sunday" works, and the
    // appointment is accepted.
    QTest::newRow("appointment second doctor works sunday") << "appointments" << "sunday:weekdays+sunday" << "";
    // A doctor the store does not hold has no duty days to compare with, so the date is not
    // refused.
    QTest::newRow("appointment unknown doctor") << "appointments" << "sunday:unknown" << "";
    QTest::newRow("appointment fine") << "appointments" << appt(R"("patient_id":"p1","operators_ids":["d1"])") << "";
}

void TestRecordStores::saveRules() {
    QFETCH(QString, store);
    QFETCH(QString, json);
    QFETCH(QString, message);
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    // Both doctors are stored for each row, because the duty-day rule looks up the assigned ids
    // among the stored doctors.
    QCOMPARE(OUTCOME(stores.doctors.set(doctor("weekdays", "Dr. W", {"monday", "tuesday", "wednesday", "thursday", "friday"}))),
             QString());
    QCOMPARE(OUTCOME(stores.doctors.set(doctor("sunday", "Dr. S", {"sunday"}))), QString());

    QString got;
    if (json.startsWith("sunday:")) {
        // Next Sunday at 10:00 with the named doctors.
        QDate day = clock::now().date().addDays(1);
        while (day.dayOfWeek() != 7) day = day.addDays(1);
        // The mark "sunday:" has seven characters, so "sunday:weekdays+sunday" leaves
        // "weekdays+sunday" and gives the ids weekdays and sunday.
        QStringList doctors = json.mid(7).split('+');
        got = OUTCOME(stores.appointments.set(appointment("n1", "p1", doctors, QDateTime(day, QTime(10, 0)))));
        // The column held the marked text's store name already; set here again so the id and store
        // chosen below are those of appointments.
        store = "appointments";
    } else {
        const Json map = Json::parse(json.toStdString());
        if (store == "patients") got = OUTCOME(stores.patients.set(Patient::fromJson(map)));
        if (store == "doctors") got = OUTCOME(stores.doctors.set(Doctor::fromJson(map)));
        if (store == "expenses") got = OUTCOME(stores.expenses.set(Expense::fromJson(map)));
        if (store == "labworks") got = OUTCOME(stores.labworks.set(Labwork::fromJson(map)));
        if (store == "appointments") got = OUTCOME(stores.appointments.set(Appointment::fromJson(map)));
    }
    QCOMPARE(got, message);
    // These are the ids written into the JSON of the data rows. A new row for one of the stores
    // has to use the same id, or the check for the stored record would look for another one.
    const QString id = store == "patients" ? "p9" : store == "doctors" ? "d9" : store == "expenses" ? "e1"
                       : store == "labworks"                              ? "l1"
                                                                          : "n1";
    // Asked twice, once of the memory after the save and once after the table has been read again.
    // A refused record must be in neither place, an accepted one in both.
    auto stored = [&] {
        return store == "patients"   ? stores.patients.has(id)
               : store == "doctors"  ? stores.doctors.has(id)
               : store == "expenses" ? stores.expenses.has(id)
               : store == "labworks" ? stores.labworks.has(id)
                                     : stores.appointments.has(id);
    };
    QCOMPARE(stored(), message.isEmpty());
    // The table holds a row exactly for an accepted record.
    Pending<void> reread = store == "patients"   ? stores.patients.load()
                           : store == "doctors"  ? stores.doctors.load()
                           : store == "expenses" ? stores.expenses.load()
                           : store == "labworks" ? stores.labworks.load()
                                                 : stores.appointments.load();
    QVERIFY(test::waitSettled(reread));
    QCOMPARE(stored(), message.isEmpty());
}

void TestRecordStores::blankToothEntriesAreDropped() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    Appointment a = appointment("a1", "p1", {"d1"}, tomorrowAt(9));
    // The entry without a tooth id is dropped by the save, which still succeeds, and teeth 11 and
    // 12 stay.
    a.toothEntries = {AppointmentToothEntry(""), AppointmentToothEntry("11"), AppointmentToothEntry("12")};
    QCOMPARE(OUTCOME(stores.appointments.set(a)), QString());
    QCOMPARE(stores.appointments.find("a1")->toothEntries.size(), 2);
}

void TestRecordStores::conflictWindowFromSetting_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("window");
    // Whole numbers above zero are held between 5 and 480 minutes: 2 becomes 5, 1000 becomes 480
    // and 45 stays. Text, zero and negative numbers are not moved to the nearest limit but give
    // the default of 60.
    QTest::newRow("2") << "2" << 5;
    QTest::newRow("1000") << "1000" << 480;
    QTest::newRow("x") << "x" << 60;
    QTest::newRow("0") << "0" << 60;
    QTest::newRow("-5") << "-5" << 60;
    QTest::newRow("45") << "45" << 45;
}

void TestRecordStores::conflictWindowFromSetting() {
    QFETCH(QString, value);
    QFETCH(int, window);
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    QCOMPARE(stores.appointments._conflictWindowMinutes(), 60);  // the default
    // The window is asked for right after this call without waiting for the row, so it has to
    // follow the setting held in memory.
    stores.settings.set(Setting(GlobalSettings::kAppointmentDuration, value));
    QCOMPARE(stores.appointments._conflictWindowMinutes(), window);
}

void TestRecordStores::conflictAt44And45Minutes() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    stores.settings.set(Setting(GlobalSettings::kAppointmentDuration, "45"));
    // The two appointments share the doctor d1 but not the patient, which makes the shared doctor
    // the cause of the conflict.
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a1", "p1", {"d1"}, tomorrowAt(10)))), QString());
    QVERIFY(test::runQueued());
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a2", "p2", {"d1"}, tomorrowAt(10, 44)))),
             QString("Time slot conflict: Doctor or patient has an appointment within 45 minutes of this time"));
    // The limit itself is free: a start 44 minutes later is refused, one exactly 45 minutes later
    // is accepted. The id a2 can be used again because the refused save stored nothing.
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a2", "p2", {"d1"}, tomorrowAt(10, 45)))), QString());
}

void TestRecordStores::conflictRules() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    const QDateTime at = tomorrowAt(11);
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a1", "p1", {"d1"}, at))), QString());
    QVERIFY(test::runQueued());
    // The same appointment again does not conflict with itself.
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a1", "p1", {"d1"}, at))), QString());
    // Different doctor and patient at the same time: fine.
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a2", "p2", {"d2"}, at))), QString());
    // An archived appointment of the same patient still counts.
    stores.appointments.archive("a1");
    // The new appointment shares only patient p1 with a1, has another doctor, and starts 60
    // seconds later, well within the default window of 60 minutes. So an archived appointment
    // still takes up its patient's time.
    QVERIFY(!OUTCOME(stores.appointments.set(appointment("a3", "p1", {"d3"}, at.addSecs(60)))).isEmpty());
    // Only start times matter: a long window, then another doctor and patient.
    std::vector<const Appointment*> others;
    // The start lies 59 * 60 + 59 = 3599 seconds earlier, one second inside the window of 60
    // minutes, which is 3600 seconds.
    const Appointment far = appointment("x", "p5", {"d5"}, at.addSecs(-59 * 60 - 59));
    // The list holds plain pointers, so far has to stay alive, unmoved, through the two calls
    // below.
    others.push_back(&far);
    // The two appointments have different doctors, so the shared patient p5 makes the conflict.
    // The next line changes the patient as well and leaves nothing in common at the same times.
    QVERIFY(hasAppointmentConflict(appointment("y", "p5", {"d6"}, at), others, 60));
    QVERIFY(!hasAppointmentConflict(appointment("y", "p6", {"d6"}, at), others, 60));
}

void TestRecordStores::doctorFilterByRole_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("doctorId");
    QTest::addColumn<bool>("seeOnlyOwn");
    QTest::addColumn<QStringList>("appointments");
    QTest::addColumn<QStringList>("patients");
    const QStringList allAppointments{"a1", "a2", "a3"};
    const QStringList allPatients{"p1", "p2", "p3"};
    // Doctor d1 is assigned to a1 and, as the second of two doctors, to a3. The patients shown
    // follow from these appointments: p1 through a1 and p2 through a3. p3 is left out because its
    // one appointment is archived.
    QTest::newRow("doctor d1") << "doctor" << "d1" << true << QStringList{"a1", "a3"} << QStringList{"p1", "p2"};
    QTest::newRow("doctor, switch off") << "doctor" << "d1" << false << allAppointments << allPatients;
    // A doctor's login without a doctor id has nothing to filter by and sees everything, even with
    // the switch on.
    QTest::newRow("doctor without record") << "doctor" << "" << true << allAppointments << allPatients;
    // The switch concerns doctors alone: it is on in this row and the next, and both roles see the
    // full lists.
    QTest::newRow("secretary") << "secretary" << "d1" << true << allAppointments << allPatients;
    QTest::newRow("admin") << "admin" << "d1" << true << allAppointments << allPatients;
}

void TestRecordStores::doctorFilterByRole() {
    QFETCH(QString, role);
    QFETCH(QString, doctorId);
    QFETCH(bool, seeOnlyOwn);
    QFETCH(QStringList, appointments);
    QFETCH(QStringList, patients);
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    for (const auto& id : {"p1", "p2", "p3"}) QCOMPARE(OUTCOME(stores.patients.set(patient(id, id))), QString());
    // The four appointments start two hours apart, outside the default conflict window of 60
    // minutes, so shared doctors and patients do not get in the way of saving them.
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a1", "p1", {"d1"}, tomorrowAt(8)))), QString());
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a2", "p2", {"d2"}, tomorrowAt(10)))), QString());
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a3", "p2", {"d2", "d1"}, tomorrowAt(12)))), QString());
    // An archived appointment of d1 does not bring its patient in.
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a4", "p3", {"d1"}, tomorrowAt(14)))), QString());
    stores.appointments.archive("a4");
    appointments.removeAll("a4");

    QList<QString> heard;
    // The observer is added before the setting and the user change, so it hears both updates. It
    // records one for each even in rows where the filter's value stays empty.
    stores.appointments.doctorFilter.observe([&](const QString& v) { heard << v; });
    localSettings().doctorsSeeOnlyOwn = seeOnlyOwn;
    localSettings().notifyAndPersist();
    _user.install(test::FakeCurrentUser::ofDoctor(role, doctorId));
    QVERIFY(test::runQueued());
    // The listeners ran the update: once for the settings, once for the user.
    QCOMPARE(heard.size(), 2);
    // An empty filter means that nothing is filtered. For a doctor without an id the expected
    // value is empty too, because doctorId itself is.
    const QString expected = role == "doctor" && seeOnlyOwn ? doctorId : QString();
    QCOMPARE(stores.appointments.doctorFilter(), expected);
    QCOMPARE(stores.appointments.filtered().keys(), appointments);
    QCOMPARE(stores.patients.filtered().keys(), patients);
}

void TestRecordStores::forwardingWhileTheClientTakesRecords() {
    // The fake client is in place before the stores are made, so what they save goes to it from
    // the start.
    test::FakeLanClientScope lan;
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    QCOMPARE(OUTCOME(stores.patients.set(patient("p1", " Ann "))), QString());
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a1", "p1", {"d1"}, tomorrowAt(9, 5)))), QString());
    QCOMPARE(OUTCOME(stores.doctors.set(doctor("d1", "Dr. A"))), QString());
    // The three saves above succeeded on this computer. Being not connected stops the forwarding,
    // not the saving.
    QVERIFY(lan->forwardedPatients.empty());
    QVERIFY(lan->forwardedAppointments.empty());

    lan->connected = true;
    QCOMPARE(OUTCOME(stores.patients.set(patient("p1", " Ann ", {"vip"}))), QString());
    // Seven hours after 9:05 is 16:05, the time checked below on the forwarded date, and far
    // enough from a1 to avoid a conflict over the same doctor and patient. The padded patient id
    // tests that it is trimmed on its way out.
    Appointment a = appointment("a2", " p1 ", {"d1"}, tomorrowAt(9, 5).addSecs(7 * 3600));
    a.toothEntries = {AppointmentToothEntry("11", "filling")};
    a.price = 80;
    QCOMPARE(OUTCOME(stores.appointments.set(a)), QString());
    QCOMPARE(OUTCOME(stores.doctors.set(doctor("d2", "Dr. B"))), QString());
    // The save is refused for its blank name, and the counts below show that a refused record is
    // not forwarded either.
    QVERIFY(!OUTCOME(stores.patients.set(patient("p2", "  "))).isEmpty());

    // A client that keeps what it cannot send yet gets the records saved
    // while the Doctor PC is away.
    lan->connected = false;
    lan->keepsForwards = true;
    QCOMPARE(OUTCOME(stores.patients.set(patient("p3", "Away"))), QString());
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a3", "p3", {"d1"}, tomorrowAt(13, 0)))), QString());
    // One patient and one appointment went out while connected, and one of each while away, which
    // makes two. The first saves, made before the client took records, and the refused patient are
    // not among them.
    QCOMPARE(lan->forwardedPatients.size(), size_t(2));
    QCOMPARE(lan->forwardedAppointments.size(), size_t(2));
    // The records kept while away were added last. Taking them off leaves the ones sent while
    // connected, whose contents are checked next.
    lan->forwardedPatients.pop_back();
    lan->forwardedAppointments.pop_back();

    QCOMPARE(lan->forwardedPatients.size(), size_t(1));
    const Json& person = lan->forwardedPatients[0];
    // The name keeps its spaces when forwarded, unlike the patient id of an appointment, which
    // arrives trimmed.
    QCOMPARE(QString::fromStdString(person.value("title", "")), QString(" Ann "));
    QCOMPARE(QString::fromStdString(person.value("tags", Json::array()).dump()), QString(R"(["vip"])"));
    // The default birth year, which the record's form leaves out, is sent.
    QCOMPARE(person.value("birth", 0), Patient().birth);
    QCOMPARE(lan->forwardedAppointments.size(), size_t(1));
    const Json& sent = lan->forwardedAppointments[0];
    QCOMPARE(QString::fromStdString(sent.value("patient_id", "")), QString("p1"));
    const qint64 dateMs = sent.value("date", qint64(0));
    QCOMPARE(dateMs, a.date.toMSecsSinceEpoch());
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(dateMs).toLocalTime().toString("HH:mm"), QString("16:05"));
    QCOMPARE(sent.value("price", 0.0), 80.0);
    // Comparing the text fixes the order of the keys as well as the values. It also shows that
    // fields left at their defaults are sent: empty notes, no media paths and no follow-up.
    QCOMPARE(QString::fromStdString(sent.value("tooth_entries", Json::array()).dump()),
             QString(R"([{"tooth_id":"11","status":"filling","notes":"","media_paths":[],"follow_up_needed":false}])"));
}

void TestRecordStores::dataSyncedReloadsThreeStoresOnce() {
    test::FakeLanClientScope lan;
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    // Later log-ins call init again; nothing may be registered twice.
    for (int i = 0; i < 3; ++i) {
        stores.doctors.init();
        stores.patients.init();
        stores.appointments.init();
        stores.expenses.init();
        stores.labworks.init();
        stores.settings.init();
    }
    // Capturing starts after the first loads, so the counts below cover the reloads alone.
    test::LogCapture log;
    // These timers replace the short ones of init for the rest of the test and run out only when
    // fire is called. That gives the test a point at which reloads are waiting and none has begun.
    const auto timers = std::make_shared<test::HeldTimers>();
    test::InstalledSeam<Timers> held(timersSeam(), timers);
    QVERIFY(test::FakeLanClient::writeAsASynchronisationWould());
    test::FakeLanClient::fireDataSynced();
    QVERIFY(test::runQueued());
    // One reload of each of the three, and nothing else may follow.
    QCOMPARE(timers->pending(Interval::storeReload), 3);
    // No table is read before the reload interval has passed.
    QCOMPARE(countPlain(log, "items from patients table"), 0);
    QCOMPARE(timers->fire(Interval::storeReload), 3);
    // Firing a timer only starts its load, which finishes later, so the counts are waited for. The
    // check for exactly 1 is repeated below once everything queued has run.
    QTRY_VERIFY(countPlain(log, "items from patients table") == 1 &&
                countPlain(log, "items from appointments table") == 1 &&
                countPlain(log, "items from doctors table") == 1);
    // Draining the queue gives a second reload the chance to show up, either as a waiting timer or
    // as one more log line. Without it a doubled registration could go unseen.
    QVERIFY(test::runQueued());
    QCOMPARE(timers->pending(Interval::storeReload), 0);
    QCOMPARE(countPlain(log, "items from patients table"), 1);
    QCOMPARE(countPlain(log, "items from appointments table"), 1);
    QCOMPARE(countPlain(log, "items from doctors table"), 1);
    // Expenses and lab orders were started like the others but do not follow synchronisations.
    QCOMPARE(countPlain(log, "items from expenses table"), 0);
    QCOMPARE(countPlain(log, "items from labwork table"), 0);
    QVERIFY(lan->pulls.isEmpty());  // not connected: no pulls at init
}

void TestRecordStores::aFollowingStoreReloadsAfterEachSyncWhileItLives_data() {
    QTest::addColumn<QString>("table");
    QTest::newRow("patients") << "patients";
    QTest::newRow("appointments") << "appointments";
    QTest::newRow("doctors") << "doctors";
}

void TestRecordStores::aFollowingStoreReloadsAfterEachSyncWhileItLives() {
    QFETCH(QString, table);
    test::FakeLanClientScope lan;
    // The set's own stores are not started: only the lone one listens.
    test::StoreSet stores(false);
    QVERIFY(stores.loaded());
    // Declared after the stores it refers to, so it is destroyed before them should the test end
    // early.
    LoneStore lone = loneStore(table, stores);
    QVERIFY(test::waitSettled(lone.firstLoad()));
    // Called twice on purpose: one waiting reload per synchronisation in the loop shows that the
    // second call added no second listener.
    lone.init();
    lone.init();
    QVERIFY(test::runQueued());

    test::LogCapture log;
    const auto timers = std::make_shared<test::HeldTimers>();
    test::InstalledSeam<Timers> held(timersSeam(), timers);
    // The second round catches a listener that answers once and then stops. The log runs through
    // both rounds, so the expected count equals the number of the round.
    for (int sync = 1; sync <= 2; ++sync) {
        QVERIFY(test::FakeLanClient::writeAsASynchronisationWould());
        test::FakeLanClient::fireDataSynced();
        QVERIFY(test::runQueued());
        QCOMPARE(timers->pending(Interval::storeReload), 1);
        QCOMPARE(timers->fire(Interval::storeReload), 1);
        QTRY_COMPARE(countPlain(log, "items from " + table + " table"), sync);
    }

    // Gone with the store: a later synchronisation reaches nothing.
    lone = {};
    // Work queued around the store's end is run first, so that what follows comes from the later
    // synchronisation alone.
    QVERIFY(test::runQueued());
    test::FakeLanClient::fireDataSynced();
    QVERIFY(test::runQueued());
    QCOMPARE(timers->pending(Interval::storeReload), 0);
    // The count stays at the two loads of the loop.
    QCOMPARE(countPlain(log, "items from " + table + " table"), 2);
}

void TestRecordStores::connectedAtInitPullsThenReloads() {
    test::FakeLanClientScope lan;
    // Set before the store set is made, because the stores look at the connection when they are
    // started.
    lan->connected = true;
    test::LogCapture log;
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    // Patients are pulled before appointments. Doctors are not pulled, so their table is read once
    // below, by the first load.
    QCOMPARE(lan->pulls, (QStringList{"patients", "appointments"}));
    // The first load, then the reload after each pull.
    QTRY_VERIFY(countPlain(log, "items from patients table") == 2 &&
                countPlain(log, "items from appointments table") == 2);
    QCOMPARE(countPlain(log, "items from doctors table"), 1);
}

void TestRecordStores::failedRowWriteReachesTheCaller() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    {
        test::LogCapture log;
        // An empty id breaks none of the save rules, so the record enters the memory and fails
        // afterwards at the row write. This differs from a refused record, which reaches neither
        // memory nor table.
        const Pending<void> saved = stores.doctors.set(doctor("", "Dr. Nobody"));
        QCOMPARE(failure(saved), QString("Item ID cannot be empty"));
        QVERIFY(stores.doctors.has(""));  // kept in memory
        // The failure is logged twice: by the row write, and by the store, whose line names the
        // table.
        QVERIFY(log.containsPlain("Error saving item to database: Item ID cannot be empty"));
        QVERIFY(log.containsPlain("Error saving doctors item to database: Item ID cannot be empty"));
    }
    {
        // A database that takes no writes.
        auto db = db::DatabaseHelper::database();
        QVERIFY(test::waitSettled(db));
        // With query_only on, SQLite refuses changes on this connection while reads go on working.
        // It stands in for a disk or file that takes no writes.
        auto readOnly = db.value().execute("PRAGMA query_only = ON");
        QVERIFY(test::waitSettled(readOnly));
        test::LogCapture log;
        const Pending<void> saved = stores.patients.set(patient("p1", "Ann"));
        const QString error = failure(saved);
        QVERIFY2(error.contains("readonly"), qPrintable(error));
        QVERIFY(log.containsPlain("Error saving item to database: " + error));
        QVERIFY(log.containsPlain("Error saving patients item to database: " + error));
        // The patient stays in memory although its row was not written, and the caller learns of
        // it through the result.
        QVERIFY(stores.patients.has("p1"));
        QVERIFY(!log.containsPlain("Saved item p1"));
        // The setting lasts as long as the connection, so it has to be turned off again for later
        // writes.
        auto writable = db.value().execute("PRAGMA query_only = OFF");
        QVERIFY(test::waitSettled(writable));
    }
}

void TestRecordStores::deleteItemRemovesRowAndLogs() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    QCOMPARE(OUTCOME(stores.doctors.set(doctor("d1", "Dr. A"))), QString());
    test::LogCapture log;
    // An id the store does not hold is no error and is not even logged.
    QCOMPARE(OUTCOME(stores.doctors.deleteItem("missing")), QString());
    QVERIFY(log.plainMessages().isEmpty());
    QCOMPARE(OUTCOME(stores.doctors.deleteItem("d1")), QString());
    QVERIFY(!stores.doctors.has("d1"));
    QVERIFY(log.containsPlain("Deleted item d1 from doctors table"));
    // In memory only, no row behind it.
    stores.doctors.observableDict.set(doctor("ghost", "Dr. G"));
    // The record is removed from memory although no row was found. The missing row is worth a log
    // line but does not make the deletion fail.
    QCOMPARE(OUTCOME(stores.doctors.deleteItem("ghost")), QString());
    QVERIFY(log.containsPlain("Item ghost not found in doctors table"));
    QVERIFY(stores.doctors.find("ghost") == nullptr);
}

void TestRecordStores::indexesAndDoctorLabelsFollowAppointments() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    QCOMPARE(OUTCOME(stores.doctors.set(doctor("d1", "Dr. A"))), QString());
    QVERIFY(test::runQueued());
    // This copy is taken before the appointments exist, and its labels still show them further
    // down. Labels are worked out when asked for, from the appointments of that moment, and are
    // not kept in the record.
    const Doctor d = *stores.doctors.find("d1");
    QCOMPARE(d.labels().value("upcomingAppointments"), QString("0"));
    QCOMPARE(OUTCOME(stores.appointments.set(appointment("a1", "p1", {"d1"}, tomorrowAt(9)))), QString());
    Appointment done = appointment("a2", "", {"d1"}, clock::now().addDays(-2));
    // With no patient at all the appointment is filed under the empty key, where the checks below
    // find it.
    done.patientID.reset();
    QVERIFY(test::runQueued());
    // Straight into the map: past and not done, without a patient.
    stores.appointments.observableDict.set(done);
    QVERIFY(test::runQueued());
    QCOMPARE(d.labels().value("upcomingAppointments"), QString("1"));
    QCOMPARE(d.labels().value("pastAppointments"), QString("1"));
    const AppointmentBucketIndex& index = stores.appointments.index;
    QVERIFY(index.hasPatient(""));
    QCOMPARE(index.idsOfPatient("", AppointmentBucket::all), QList<QString>{"a2"});
    QCOMPARE(index.idsOfPatient("", AppointmentBucket::past), QList<QString>{"a2"});
    // Not done and dated exactly now: in "all" only.
    const QDateTime fixedNow = clock::now();
    // Optional, so the stopped clock can be taken out again in the middle of the test.
    std::optional<test::InstalledSeam<Clock>> stopped;
    // The clock has to stand still while a3 is filed. With a running clock its date would already
    // lie a little in the past when the index compares it with the current time.
    stopped.emplace(clockSeam(), std::make_shared<test::FakeClock>(fixedNow));
    stores.appointments.observableDict.set(appointment("a3", "p9", {"d9"}, fixedNow));
    QVERIFY(test::runQueued());
    stopped.reset();
    QVERIFY(index.hasPatient("p9"));
    QCOMPARE(index.idsOfPatient("p9", AppointmentBucket::all), QList<QString>{"a3"});
    QVERIFY(index.idsOfPatient("p9", AppointmentBucket::upcoming).isEmpty() &&
            index.idsOfPatient("p9", AppointmentBucket::past).isEmpty() &&
            index.idsOfPatient("p9", AppointmentBucket::done).isEmpty());
    QVERIFY(index.hasDoctor("d1"));
    // The two are a1, which is upcoming, and a2, which is past.
    QCOMPARE(index.idsOfDoctor("d1", AppointmentBucket::all).size(), 2);
    QCOMPARE(index.idsOfDoctor("d1", AppointmentBucket::upcoming), QList<QString>{"a1"});
}

void TestRecordStores::indexKeepsTheStoresOrderInEveryBucket() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    // Patients, doctors and buckets interleaved: every list keeps the order
    // the store holds its appointments in.
    struct Visit {
        QString id;
        QString patient;
        QStringList doctors;
        // Counted from now; negative numbers lie in the past.
        int days;
        bool done;
    };
    // b6 is five days ahead but done, and is expected under "done" and not "upcoming": the done
    // flag is looked at before the date. It has no doctors, so it appears in a patient's lists
    // alone.
    const QList<Visit> visits = {{"b1", "p1", {"d1"}, 1, false},        {"b2", "p2", {"d1", "d2"}, -1, false},
                                 {"b3", "p1", {"d2"}, -3, true},        {"b4", "p2", {"d2"}, 2, false},
                                 {"b5", "p1", {"d1", "d2"}, -2, false}, {"b6", "p1", {}, 5, true}};
    for (const Visit& v : visits) {
        Appointment a = appointment(v.id, v.patient, v.doctors, clock::now().addDays(v.days));
        a.isDone = v.done;
        // Put straight into the map, because the save rules would refuse some of these, such as
        // b5, which is past and not done, and b6, which has no doctor.
        stores.appointments.observableDict.set(a);
    }
    // The index follows the map through queued notices, so it is up to date only after they have
    // run.
    QVERIFY(test::runQueued());
    const AppointmentBucketIndex& index = stores.appointments.index;
    using Ids = QList<QString>;
    // This is the order of insertion and not of dates: by date p1's appointments would read b3,
    // b5, b1, b6.
    QCOMPARE(index.idsOfPatient("p1", AppointmentBucket::all), (Ids{"b1", "b3", "b5", "b6"}));
    QCOMPARE(index.idsOfPatient("p1", AppointmentBucket::done), (Ids{"b3", "b6"}));
    QCOMPARE(index.idsOfPatient("p1", AppointmentBucket::upcoming), (Ids{"b1"}));
    QCOMPARE(index.idsOfPatient("p1", AppointmentBucket::past), (Ids{"b5"}));
    QCOMPARE(index.idsOfPatient("p2", AppointmentBucket::all), (Ids{"b2", "b4"}));
    QCOMPARE(index.idsOfPatient("p2", AppointmentBucket::upcoming), (Ids{"b4"}));
    QCOMPARE(index.idsOfPatient("p2", AppointmentBucket::past), (Ids{"b2"}));
    QVERIFY(index.idsOfPatient("p2", AppointmentBucket::done).isEmpty());
    QCOMPARE(index.idsOfDoctor("d2", AppointmentBucket::all), (Ids{"b2", "b3", "b4", "b5"}));
    QCOMPARE(index.idsOfDoctor("d1", AppointmentBucket::past), (Ids{"b2", "b5"}));
    QCOMPARE(index.idsOfDoctor("d1", AppointmentBucket::upcoming), (Ids{"b1"}));
    QCOMPARE(index.patientCount(), 2);
    QCOMPARE(index.doctorCount(), 2);
    QVERIFY(!index.hasPatient("p3") && !index.hasDoctor("d3"));
    // Asking for a patient the index does not hold gives an empty list.
    QVERIFY(index.ofPatient("p3", AppointmentBucket::all).isEmpty());
    // Removed before the next rebuild: left out of what is read.
    stores.appointments.observableDict.silently([&] { stores.appointments.observableDict.remove("b3"); });
    // The change was made without a notice, so the index still lists b3 and b6 as done. Turning
    // the ids into records looks each up in the store and leaves out b3, which is gone.
    const QList<Appointment> done = stores.appointments.index.ofPatient("p1", AppointmentBucket::done);
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().id, QString("b6"));
}

// The index's first appointment of a patient is the first of the
// patient's appointment list, whichever way it is read: kept by the
// rebuild, or found in the list when the kept one has gone.
void TestRecordStores::firstAppointmentIsTheFirstOfThePatientsList() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    // The clock is read once so that appointments given the same number of days get the very same
    // date. Separate readings could differ by milliseconds and break the ties this test needs.
    const QDateTime day = clock::now();
    struct Visit {
        QString id;
        QString patient;
        int days;
        bool archived;
    };
    // Store order b1..b4: b2 and b3 share the earliest date, b2 archived;
    // c1 and c2 share theirs.
    for (const Visit& v : QList<Visit>{{"b1", "p1", 3, false},
                                       {"b2", "p1", 1, true},
                                       {"b3", "p1", 1, false},
                                       {"b4", "p1", 2, false},
                                       {"c1", "p2", 5, false},
                                       {"c2", "p2", 5, false}}) {
        Appointment a = appointment(v.id, v.patient, {"d1"}, day.addDays(v.days));
        a.archived = v.archived;
        stores.appointments.observableDict.set(a);
    }
    // p3 has a record but no appointments, which covers the empty answer.
    for (const char* id : {"p1", "p2", "p3"}) stores.patients.observableDict.set(patient(id, id));
    QVERIFY(test::runQueued());
    const AppointmentBucketIndex& index = stores.appointments.index;
    // The same object seen as its base class. The check below calls the base's own version through
    // it to find the first appointment in the list.
    const AppointmentIndex& fromList = index;
    struct Case {
        const char* patient;
        bool withArchived;
        QString first;
    };
    auto check = [&](const QList<Case>& cases) {
        for (const Case& c : cases) {
            const QString what = QStringLiteral("%1, archived %2").arg(c.patient).arg(c.withArchived);
            // Three ways are compared: the value the index keeps, the search in the list, and the
            // patient's own list under the archive switch. They must agree in each case.
            QVERIFY2(index.firstOfPatient(c.patient, c.withArchived) == c.first, qPrintable(what));
            QVERIFY2(fromList.AppointmentIndex::firstOfPatient(c.patient, c.withArchived) == c.first, qPrintable(what));
            // What the screens read: the patient's own list, as the switch shows it.
            stores.archived.set(c.withArchived);
            const QList<Appointment> list = stores.patients.find(c.patient)->allAppointments();
            QCOMPARE(list.isEmpty() ? QString() : list.first().id, c.first);
            // Asked while the switch is set for this case, because the patient's answer follows
            // the switch and takes no argument for it.
            QCOMPARE(stores.patients.find(c.patient)->firstAppointmentId(), c.first);
        }
        stores.archived.set(false);
    };
    // b2 and b3 share the earliest date of p1, one day ahead. With archived ones b2 wins, being
    // earlier in the store; without them b2 drops out and b3 is first. c1 and c2 tie as well, and
    // c1 comes first in the store. A patient without appointments gives an empty id.
    check({{"p1", true, "b2"}, {"p1", false, "b3"}, {"p2", false, "c1"}, {"p2", true, "c1"}, {"p3", false, ""}});
    // The kept first removed before the next rebuild: the next of the list.
    stores.appointments.observableDict.silently([&] { stores.appointments.observableDict.remove("b3"); });
    // With b3 gone and no archived ones counted, b1 at three days and b4 at two are left, so b4 is
    // first. With archived ones the answer stays b2, which was not touched.
    check({{"p1", false, "b4"}, {"p1", true, "b2"}});
}

void TestRecordStores::incrementalIndexEqualsARebuiltOne_data() {
    // Whether the change may rebuild the index whole.
    test::addAppointmentChangeRows("rebuilds", {
        {"add", "add"},
        {"edit that moves a day", "moveDay"},
        {"edit that moves the patient", "patient"},
        {"edit that moves a doctor", "doctorOut"},
        {"marked done", "done"},
        {"archive", "archive"},
        {"unarchive", "unarchive"},
        {"delete", "delete"},
        {"removed from the map", "remove"},
        {"LAN batch", "batch"},
        {"several changes before their notices arrive", "several"},
        {"synchronisation", "sync"},
        {"reload after changes made past the store", "reload"},
        {"restore", "restore", true},
    });
}

// Each row makes one kind of change to the same nine appointments. The index that followed the
// change is then dumped and compared with one built from nothing over the same map; the counter of
// rebuilds tells whether it got there by small steps.
void TestRecordStores::incrementalIndexEqualsARebuiltOne() {
    QFETCH(QString, change);
    QFETCH(bool, rebuilds);
    test::FakeLanClientScope lan;
    // A stopped clock keeps appointments from moving between buckets while the test runs, so the
    // two indexes are filed against the same moment.
    const QDateTime now(QDate(2031, 3, 10), QTime(12, 0));
    test::InstalledSeam<Clock> clock(clockSeam(), std::make_shared<test::FakeClock>(now));
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    for (const char* id : {"d1", "d2", "d3"}) QCOMPARE(OUTCOME(stores.doctors.set(doctor(id, id))), QString());
    auto at = [&](int days, int hour = 10) { return QDateTime(now.date().addDays(days), QTime(hour, 0)); };
    auto visit = [&](const QString& id, const QString& patient, QStringList doctors, int days, bool done,
                     double price = 0, double paid = 0) {
        Appointment a = appointment(id, patient, std::move(doctors), at(days));
        a.isDone = done;
        a.price = price;
        a.paid = paid;
        // The save rules want a treated tooth on a done appointment, and some of these are saved
        // again through the store later.
        if (done) a.toothEntries = {AppointmentToothEntry("11", "filling", "")};
        return a;
    };
    auto archived = [](Appointment a) {
        a.archived = true;
        return a;
    };
    // Upcoming, done, past and archived ones, two patients sharing a date,
    // written past the store and read in whole.
    const QList<Appointment> clinic{visit("a1", "p1", {"d1"}, 1, false),
                                    visit("a2", "p1", {"d2"}, -3, true, 100, 80),
                                    visit("a3", "p2", {"d1", "d2"}, -5, true, 50, 50),
                                    visit("a4", "p2", {"d3"}, 2, false),
                                    visit("a5", "p3", {"d1"}, -1, false),
                                    visit("a6", "p3", {"d2"}, -2, true, 70, 90),
                                    visit("a7", "p3", {"d3"}, -2, true, 30, 0),
                                    visit("a8", "", {"d1"}, 3, false),
                                    archived(visit("a9", "p1", {"d3"}, -7, true, 20, 25))};
    // Written past the store because its rules would refuse some of them, such as a5, which is
    // past and not done, and a8, which has no patient.
    for (const Appointment& a : clinic) QVERIFY(writeRowPastTheStore(a));
    QVERIFY(test::waitSettled(stores.appointments.load()));
    QVERIFY(test::runQueued());
    QCOMPARE(stores.appointments.records().size(), clinic.size());
    const AppointmentBucketIndex& index = stores.appointments.index;
    const QStringList before = indexDump(index);
    // Read after the load has been taken in, so rebuilds made while setting up are not charged to
    // the change.
    const int rebuildsBefore = index.rebuilds();

    // Saved through the store, as the screens save; each save must succeed.
    const auto save = [&](const Appointment& a) { QCOMPARE(OUTCOME(stores.appointments.set(a)), QString()); };
    const test::ClinicChanges changes{
        .add = visit("b3", "p1", {"d3"}, 4, false),
        // A done one, whose date the patient's totals carry.
        .moveDay = {"a2", at(-10, 15)},
        .patient = {"a2", QStringLiteral("p3")},
        .doctorOut = {"a3", {"d3"}},
    };
    // Returns a copy. Editing it leaves the stored record alone until it is set or saved.
    auto stored = [&](const QString& id) { return *stores.appointments.find(id); };
    // The helper returns true when it knew and made the change, which leaves nothing to do here.
    // For other names it returns false and the branches below take over.
    if (test::makeAppointmentChange(change, changes, stores.appointments.observableDict, save)) {
    } else if (change == "done") {
        Appointment a = stored("a4");
        // Marking as done goes through the save rules, which want a treated tooth. The tooth and
        // the price are therefore saved first and the flag is set in a second step.
        a.toothEntries = {AppointmentToothEntry("21", "crown", "")};
        a.price = 40;
        QCOMPARE(OUTCOME(stores.appointments.set(a)), QString());
        QCOMPARE(OUTCOME(stores.appointments.setDone("a4", true)), QString());
    } else if (change == "archive") {
        QCOMPARE(OUTCOME(stores.appointments.archive("a6")), QString());
    } else if (change == "unarchive") {
        // The archived done one counts in the totals without archived ones again.
        QCOMPARE(OUTCOME(stores.appointments.unarchive("a9")), QString());
    } else if (change == "several") {
        // Each notice is heard while the store already holds the later changes.
        Appointment moved = stored("a6");
        moved.patientID = QStringLiteral("p1");
        moved.operatorsIDs = {"d3", "d1"};
        // The changes come one after another without the queue running in between: a6 moves to
        // another patient and other doctors, a2 goes, b2 is added and moved in front of a1, and a5
        // goes. When the first notice arrives the map is already in its final state, so the index
        // cannot rely on a notice matching what the map holds.
        stores.appointments.observableDict.set(moved);
        stores.appointments.observableDict.remove("a2");
        stores.appointments.observableDict.set(visit("b2", "p3", {"d1"}, -6, true, 10, 5));
        stores.appointments.observableDict.moveBefore("b2", "a1");
        stores.appointments.observableDict.remove("a5");
    } else if (change == "delete") {
        QCOMPARE(OUTCOME(stores.appointments.deleteItem("a3")), QString());
    } else if (change == "remove") {
        // Taken out of the memory alone; its row stays in the table, which is not read again in
        // this case.
        stores.appointments.observableDict.remove("a7");
    } else {
        // A new one, one moved to another patient and day, one gone.
        Appointment moved = stored("a1");
        moved.patientID = QStringLiteral("p2");
        moved.date = at(-4);
        // These three writes leave the table ahead of the store. The branches below bring the
        // store up to date in different ways: by the named rows, by a synchronisation, or by a
        // full load.
        QVERIFY(writeRowPastTheStore(visit("b1", "p2", {"d2"}, 5, false)));
        QVERIFY(writeRowPastTheStore(moved));
        QVERIFY(deleteRowPastTheStore("a5"));
        if (change == "batch") {
            // a5 is named although its row has been deleted. That is how a batch tells the store
            // of a deletion.
            QVERIFY(test::waitSettled(stores.appointments.takeStoredRows({"b1", "a1", "a5"})));
        } else if (change == "sync") {
            // A synchronisation starts its reload through a timer and hands back nothing to wait
            // for. The number of table reads is noted before, and the test waits until it has
            // grown.
            const int reads = stores.appointments.tableReads();
            test::FakeLanClient::fireDataSynced();
            QTRY_VERIFY(stores.appointments.tableReads() > reads);
        } else {
            QVERIFY(test::waitSettled(stores.appointments.load()));
        }
    }
    QVERIFY(test::runQueued());
    const QStringList after = indexDump(index);
    // Guards against a change that does nothing, for which the comparison with the rebuilt index
    // would pass without testing anything.
    QVERIFY2(after != before, "the change shows in the index");
    AppointmentBucketIndex rebuilt(stores.appointments.observableDict);
    // Built at once from the map as it now stands and at the time of the same stopped clock, so a
    // difference can come only from the steps the first index took.
    rebuilt.rebuild(clock::now());
    QCOMPARE(after, indexDump(rebuilt));
    for (const QString& line : after) {
        // Finds the pairs the dump wrote for doctors, such as "2=2", and requires both counts to
        // be equal. Comparing the dumps would not show a pair that differs in the same way in both
        // indexes.
        static const QRegularExpression count(QStringLiteral("(\\d+)=(\\d+)"));
        for (const QRegularExpressionMatch& m : count.globalMatch(line)) QCOMPARE(m.captured(1), m.captured(2));
    }
    // Rows that may rebuild are not held to it: for them a rebuild is allowed and not demanded.
    if (!rebuilds) QCOMPARE(index.rebuilds(), rebuildsBefore);
}

void TestRecordStores::rowsWithTheSameToothEntriesReadApart() {
    const std::string entries =
        R"([{"tooth_id":"11","status":"filling","notes":"ok","media_paths":["x.jpg"],"follow_up_needed":true}])";
    // In a row the tooth entries are one column of JSON text. Both rows are made from the same
    // text, so a reader that keeps the parsed list for equal texts is put to the test.
    Model::Json row = {{"id", "r1"}, {"date", qint64(1700000000000)}, {"tooth_entries", entries}};
    Appointment first = Appointment::fromRow(row);
    row["id"] = "r2";
    const Appointment second = Appointment::fromRow(row);
    QVERIFY(first.toothEntries == second.toothEntries);
    QVERIFY(first.toothEntries ==
            QList<AppointmentToothEntry>{AppointmentToothEntry("11", "filling", "ok", {"x.jpg"}, true)});
    // Changing one record's entries leaves the others' as read.
    first.toothEntries[0].status = "crown";
    // A list shared between records would show "crown" here. The next line reads the row once
    // more, so the change must not have reached anything kept from the earlier readings either.
    QCOMPARE(second.toothEntries.first().status, QString("filling"));
    QCOMPARE(Appointment::fromRow(row).toothEntries.first().status, QString("filling"));
    // Text that does not read, or entries of the wrong kinds: no entries,
    // the second time as the first.
    for (const std::string& text : {std::string("[{"), std::string(R"([{"tooth_id":5}])")}) {
        // The first text is cut off and cannot be parsed. The second is valid JSON, but its tooth
        // id is a number where text is expected.
        row["tooth_entries"] = text;
        QVERIFY(Appointment::fromRow(row).toothEntries.isEmpty());
        QVERIFY(Appointment::fromRow(row).toothEntries.isEmpty());
    }
}

namespace {

Appointment doneVisit(const QString& id, const QString& patientId, int daysAgo, double price, double paid) {
    Appointment a = appointment(id, patientId, {"d1"}, clock::now().addDays(-daysAgo));
    a.isDone = true;
    // The tooth lets the record pass the save rules; a past date is allowed because the record is
    // done.
    a.toothEntries = {AppointmentToothEntry("11", "filling", "")};
    a.price = price;
    a.paid = paid;
    a.archived = false;
    return a;
}

// The totals equal, bit for bit, what adding up the patient's own list of
// done appointments gives, and the labels show them.
void compareWithTheList(const test::StoreSet& stores, const QString& patientId) {
    // The totals come through the record context, which applies the archive switch, as does the
    // patient's own list below. The index is asked directly in the test when both answers are
    // needed at once.
    const DoneTotals totals = RecordContext::doneTotalsOfPatient(patientId);
    const Patient p = *stores.patients.find(patientId);
    const QList<Appointment> done = p.doneAppointments();
    // Written with == because QCOMPARE lets doubles differ slightly, and the point here is that
    // not a single bit differs. The sum of 0.1, 0.2 and 0.3 depends on the order of adding, so
    // both sides have to add in the same order.
    QVERIFY(totals.prices == p.pricesGiven());
    QVERIFY(totals.payments == p.paymentsMade());
    // The patient's list runs from the earliest to the latest date, so its last entry is the
    // latest. With no done appointments there is no date at all.
    QCOMPARE(totals.latest, done.isEmpty() ? std::nullopt : std::optional<QDateTime>(done.last().date));
    // A total of zero has no label, and asking for an absent label gives an empty text.
    QCOMPARE(p.labels().value("Total payments"), totals.payments != 0 ? printNumber(totals.payments) : QString());
}

}  // namespace

void TestRecordStores::patientDoneTotalsFollowAppointments() {
    _user.install(test::FakeCurrentUser::ofDoctor("admin", ""));
    const DoneTotals none;
    QDateTime latest;
    {
        test::StoreSet first;
        QVERIFY(first.loaded());
        QCOMPARE(OUTCOME(first.doctors.set(doctor("d1", "Dr. A"))), QString());
        QCOMPARE(OUTCOME(first.patients.set(patient("p1", "Ann"))), QString());
        QCOMPARE(OUTCOME(first.patients.set(patient("p2", "Bea"))), QString());
        QVERIFY(test::runQueued());
        const AppointmentIndex& index = first.appointments.index;
        QVERIFY(index.doneTotalsOfPatient("p1", true) == none);

        // Fractions whose sum depends on the order they are added in.
        QCOMPARE(OUTCOME(first.appointments.set(doneVisit("a1", "p1", 1, 0.1, 0.3))), QString());
        // Days are one, three and two ago for a1, a2 and a3, so the order of saving differs from
        // the order of dates and a1 is the latest. The distance of a day also keeps them clear of
        // the conflict window.
        QCOMPARE(OUTCOME(first.appointments.set(doneVisit("a2", "p1", 3, 0.2, 0.2))), QString());
        QCOMPARE(OUTCOME(first.appointments.set(doneVisit("a3", "p1", 2, 0.3, 0.1))), QString());
        Appointment notDone = appointment("a4", "p1", {"d1"}, tomorrowAt(9));
        // The amounts are large enough to stand out: had this appointment been counted, the price
        // total would be 500.6 and not 0.6.
        notDone.price = 500;
        notDone.paid = 7;
        QCOMPARE(OUTCOME(first.appointments.set(notDone)), QString());
        QCOMPARE(OUTCOME(first.appointments.set(doneVisit("b1", "p2", 5, 80, 20))), QString());
        QVERIFY(test::runQueued());
        latest = first.appointments.find("a1")->date;
        DoneTotals p1 = index.doneTotalsOfPatient("p1", false);
        // QCOMPARE allows a small rounding difference here. The comparison bit for bit is made by
        // compareWithTheList below.
        QCOMPARE(p1.prices, 0.6);
        QCOMPARE(p1.payments, 0.6);
        QCOMPARE(p1.latest, std::optional<QDateTime>(latest));
        // Nothing is archived yet, so both answers are the same.
        QVERIFY(index.doneTotalsOfPatient("p1", true) == p1);
        compareWithTheList(first, "p1");
        QCOMPARE(index.doneTotalsOfPatient("p2", false).payments, 20.0);
        // 80 was charged and 20 paid.
        QCOMPARE(first.patients.find("p2")->labels().value("Pay"), QString("Underpaid\U0001F53B"));

        // Archived: left out until archived appointments are shown.
        QCOMPARE(failure(first.appointments.archive("a1")), QString());
        // Reading the table again shows that archiving wrote the row and that the totals hold
        // after a reload.
        QVERIFY(test::waitSettled(first.appointments.load()));
        QVERIFY(test::runQueued());
        // Read back from the file by the reload.
        latest = first.appointments.find("a1")->date;
        // Without a1 the payments of a2 and a3 are left, 0.2 and 0.1, and the latest date moves
        // back from one day ago to that of a3, two days ago.
        p1 = index.doneTotalsOfPatient("p1", false);
        QCOMPARE(p1.payments, 0.2 + 0.1);
        QCOMPARE(p1.latest, std::optional<QDateTime>(first.appointments.find("a3")->date));
        QCOMPARE(index.doneTotalsOfPatient("p1", true).latest, std::optional<QDateTime>(latest));
        compareWithTheList(first, "p1");
        first.archived.set(true);
        QVERIFY(test::runQueued());
        // With archived ones shown, the context gives a1's date again. The index itself did not
        // change; the switch selects which of its two answers is used.
        QCOMPARE(RecordContext::doneTotalsOfPatient("p1").latest, std::optional<QDateTime>(latest));
        compareWithTheList(first, "p1");
        first.archived.set(false);
        QVERIFY(test::runQueued());

        // Not done in memory, then done and deleted: gone from the totals.
        Appointment undone = *first.appointments.find("b1");
        undone.isDone = false;
        // Set in the map directly, because saving a past appointment that is not done would be
        // refused.
        first.appointments.observableDict.set(undone);
        QVERIFY(test::runQueued());
        // Compared with an empty DoneTotals, so the latest date has to be gone too and not just
        // the sums.
        QVERIFY(index.doneTotalsOfPatient("p2", true) == none);
        QVERIFY(!first.patients.find("p2")->labels().contains("Pay"));
        undone.isDone = true;
        first.appointments.observableDict.set(undone);
        QVERIFY(test::runQueued());
        QCOMPARE(index.doneTotalsOfPatient("p2", true).prices, 80.0);
        QCOMPARE(OUTCOME(first.appointments.deleteItem("b1")), QString());
        QVERIFY(test::runQueued());
        QVERIFY(index.doneTotalsOfPatient("p2", true) == none);
        // p2 has no done appointments left, which tests the comparison on an empty list.
        compareWithTheList(first, "p2");
    }
    // Read back from the file.
    test::StoreSet second;
    QVERIFY(second.loaded());
    const DoneTotals shown = second.appointments.index.doneTotalsOfPatient("p1", false);
    // The second set starts from the file, so its totals are built from the loaded rows. a1 is
    // still archived and left out, and b1 stays deleted.
    QCOMPARE(shown.payments, 0.2 + 0.1);
    QCOMPARE(second.appointments.index.doneTotalsOfPatient("p1", true).latest, std::optional<QDateTime>(latest));
    QVERIFY(second.appointments.index.doneTotalsOfPatient("p2", true) == none);
    compareWithTheList(second, "p1");
    _user.clear();
}

void TestRecordStores::suggestionLists() {
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    auto expense = [](const QString& id, const QString& issuer, const QString& phone, QStringList tags) {
        Expense e;
        e.id = id;
        e.amount = 10;
        e.issuer = issuer;
        e.phoneNumber = phone;
        e.tags = std::move(tags);
        e.items = {"gloves"};
        return e;
    };
    QCOMPARE(OUTCOME(stores.expenses.set(expense("e1", "A", "1", {"x"}))), QString());
    QCOMPARE(OUTCOME(stores.expenses.set(expense("e2", "B", "2", {"y", "x"}))), QString());
    QCOMPARE(OUTCOME(stores.expenses.set(expense("e3", "A", "3", {"z"}))), QString());
    stores.expenses.archive("e3");
    // Issuer A appears on two expenses and is listed once.
    QCOMPARE(stores.expenses.allIssuers(), (QStringList{"A", "B"}));
    // Phone "3" and the tag "z" below come from e3 alone, which is archived. Archived expenses
    // therefore still feed the suggestions.
    QCOMPARE(stores.expenses.allPhones(), (QStringList{"1", "2", "3"}));
    QCOMPARE(stores.expenses.allTags(), (QStringList{"x", "y", "z"}));
    QCOMPARE(stores.expenses.allItems(), QStringList{"gloves"});
    // Issuer A has the phones "1" and "3" on two expenses; the first one is given. An issuer that
    // is not known gives no value, which is different from an empty number.
    QCOMPARE(stores.expenses.getPhoneNumber("A"), std::optional<QString>("1"));
    QCOMPARE(stores.expenses.getPhoneNumber("C"), std::nullopt);

    QCOMPARE(OUTCOME(stores.patients.set(patient("p1", "Ann", {"vip", "child"}))), QString());
    QCOMPARE(OUTCOME(stores.patients.set(patient("p2", "Bo", {"child", "new"}))), QString());
    // Tags are listed in the order they are first met, and "child", used by both patients, once.
    QCOMPARE(stores.patients.allTags(), (QStringList{"vip", "child", "new"}));

    Doctor d = doctor("d1", "Dr. A");
    d.email = "a@clinic.test";
    QCOMPARE(OUTCOME(stores.doctors.set(d)), QString());
    QVERIFY(stores.doctors.getByEmail("a@clinic.test").has_value());
    // The address is compared with regard to case.
    QVERIFY(!stores.doctors.getByEmail("A@clinic.test").has_value());

    Appointment a = appointment("a1", "p1", {"d1"}, tomorrowAt(9));
    a.prescriptions = {"Rest", "Ice"};
    Appointment b = appointment("a2", "p2", {"d2"}, tomorrowAt(11));
    b.prescriptions = {"Ice", "Water"};
    QCOMPARE(OUTCOME(stores.appointments.set(a)), QString());
    QCOMPARE(OUTCOME(stores.appointments.set(b)), QString());
    QVERIFY(test::runQueued());
    QCOMPARE(stores.appointments.allPrescriptions(), (QStringList{"Rest", "Ice", "Water"}));
    stores.appointments.archive("a1");
    QVERIFY(test::runQueued());
    // "Rest" was on the archived a1 alone and disappears, while "Ice" stays through a2.
    // Prescriptions leave out archived records, unlike the suggestions from expenses.
    QCOMPARE(stores.appointments.allPrescriptions(), (QStringList{"Ice", "Water"}));
}

// Rows are written in milliseconds; those before 9 September 2001 (below
// 10^12) and, for expenses and lab orders, before late April 1970 (below
// 10^10) read back as themselves, not as minutes or hours.
void TestRecordStores::earlyDatesSurviveARestart_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDateTime>("date");
    // The moments are given in UTC, so their milliseconds, and which side of a limit they fall on,
    // do not depend on the time zone of the computer.
    const auto utc = [](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); };
    QTest::newRow("appointment the day before milliseconds reach 10^12") << "appointments" << utc(2001, 9, 8, 9, 30);
    QTest::newRow("appointment in 1999") << "appointments" << utc(1999, 12, 31, 16, 45);
    // The milliseconds of this date are negative.
    QTest::newRow("appointment before the epoch") << "appointments" << utc(1969, 7, 20, 20, 17);
    // 59 days and 9:40 hours after the epoch are 5,132,400,000 milliseconds, below 10^10.
    QTest::newRow("expense in March 1970") << "expenses" << utc(1970, 3, 1, 9, 40);
    QTest::newRow("expense in 1999") << "expenses" << utc(1999, 5, 4, 11, 5);
    // Four and a half days after the epoch are 388,800,000 milliseconds, the smallest positive
    // number among these rows.
    QTest::newRow("lab order in the first week of 1970") << "labworks" << utc(1970, 1, 5, 12, 0);
}

void TestRecordStores::earlyDatesSurviveARestart() {
    QFETCH(QString, kind);
    QFETCH(QDateTime, date);
    // The records are given local times, as the other tests do, and the same moment has to come
    // back.
    const QDateTime local = date.toLocalTime();
    {
        test::StoreSet first;
        QVERIFY(first.loaded());
        QCOMPARE(OUTCOME(first.doctors.set(doctor("d1", "Dr. A"))), QString());
        QCOMPARE(OUTCOME(first.patients.set(patient("p1", "Ann"))), QString());
        QString outcome;
        if (kind == "appointments") {
            // A past appointment is saved as done, with a treated tooth.
            Appointment a = appointment("x1", "p1", {"d1"}, local);
            a.isDone = true;
            a.toothEntries = {AppointmentToothEntry("11", "filling", "", {}, true)};
            outcome = OUTCOME(first.appointments.set(a));
        } else if (kind == "expenses") {
            Expense e;
            e.id = "x1";
            e.amount = 40;
            e.issuer = "Depot";
            e.date = local;
            outcome = OUTCOME(first.expenses.set(e));
        } else {
            Labwork l;
            l.id = "x1";
            l.patientID = "p1";
            l.operatorsIDs = {"d1"};
            l.date = local;
            outcome = OUTCOME(first.labworks.set(l));
        }
        QCOMPARE(outcome, QString());
    }
    test::LogCapture log;
    test::StoreSet second;
    QVERIFY(second.loaded());
    QVERIFY2(!log.containsPlain("Skipped unreadable row"), qPrintable(log.plainMessages().join("\n")));
    QDateTime read;
    // The date is taken only when the record was found. Otherwise read stays invalid and the check
    // below fails instead of a null pointer being followed.
    if (kind == "appointments" && second.appointments.find("x1")) read = second.appointments.find("x1")->date;
    if (kind == "expenses" && second.expenses.find("x1")) read = second.expenses.find("x1")->date;
    if (kind == "labworks" && second.labworks.find("x1")) read = second.labworks.find("x1")->date;
    QVERIFY(read.isValid());
    // Compared as milliseconds, so the moment counts and not the time zone the date is held in.
    QCOMPARE(read.toMSecsSinceEpoch(), date.toMSecsSinceEpoch());
}

// Right after a load starts, a new record is saved, a stored one edited,
// archived or deleted. The load's result, read before those writes, leaves
// them as they were saved, in memory and after the next load.
void TestRecordStores::changesDuringALoadStay_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("new record") << "new";
    QTest::newRow("edited record") << "edit";
    QTest::newRow("archived record") << "archive";
    QTest::newRow("restored record") << "restore";
    QTest::newRow("deleted record") << "delete";
}

void TestRecordStores::changesDuringALoadStay() {
    QFETCH(QString, change);
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    Patient stored = patient("p1", "Ann");
    // A record can be restored only from the archive, so that row starts with an archived patient.
    stored.archived = change == "restore";
    QCOMPARE(OUTCOME(stores.patients.set(stored)), QString());
    QVERIFY(test::runQueued());

    // The result is kept and not waited for. The event loop does not run between here and the
    // change below, so the change falls into the time of the load.
    const Pending<void> loading = stores.patients.load();
    Pending<void> saved = Pending<void>::resolved();
    if (change == "new") {
        saved = stores.patients.set(patient("p2", "Bea"));
    } else if (change == "edit") {
        Patient edited = *stores.patients.find("p1");
        edited.setTitle("Anna");
        saved = stores.patients.set(edited);
    } else if (change == "archive") {
        saved = stores.patients.archive("p1");
    } else if (change == "restore") {
        saved = stores.patients.unarchive("p1");
    } else {
        saved = stores.patients.deleteItem("p1");
    }
    // Shows that the change really was made while the load was under way. Had the load already
    // finished, the rest would pass without testing the overlap.
    QVERIFY(!loading.isSettled());

    auto describe = [&stores] {
        QStringList out;
        // Each record becomes a text such as "p1:Ann:archived", with an unset flag read as not
        // archived. Sorting makes the comparison independent of the store's order.
        stores.patients.records().forEach([&out](const Patient& p) {
            out << p.id + ":" + p.title() + (p.archived.value_or(false) ? ":archived" : "");
        });
        out.sort();
        return out;
    };
    // Stays empty for the deleted record: p1 was the only one, and the load must not bring it
    // back.
    QStringList expected;
    if (change == "new") expected = QStringList{"p1:Ann", "p2:Bea"};
    if (change == "edit") expected = QStringList{"p1:Anna"};
    if (change == "archive") expected = QStringList{"p1:Ann:archived"};
    if (change == "restore") expected = QStringList{"p1:Ann"};
    // The memory shows the change at once, before the load or the write has finished. The same
    // list is then expected after the load, after the write and after the next load.
    QCOMPARE(describe(), expected);
    QVERIFY(test::waitSettled(loading));
    QCOMPARE(describe(), expected);
    QCOMPARE(failure(saved), QString());
    QVERIFY(test::runQueued());
    QCOMPARE(describe(), expected);

    // A second edit starts from what was saved, not from what the load read.
    if (change == "edit") {
        // The copy comes from the store after the load. If the load had put the old name back,
        // this save would write "Ann" over "Anna", and the description below would show it.
        Patient again = *stores.patients.find("p1");
        again.phone = "555-0199";
        QCOMPARE(OUTCOME(stores.patients.set(again)), QString());
    }
    QVERIFY(test::waitSettled(stores.patients.load()));
    QCOMPARE(describe(), expected);
    if (change == "edit") QCOMPARE(stores.patients.find("p1")->phone, QString("555-0199"));
}

// Archiving and restoring write the row: the next load (every screen change
// reloads) and a restart keep the flag. The rules of `set` do not apply, so
// an old appointment that was never done can still be archived.
void TestRecordStores::archivingFromAListSurvivesARestart() {
    {
        test::StoreSet first;
        QVERIFY(first.loaded());
        QCOMPARE(OUTCOME(first.doctors.set(doctor("d1", "Dr. A"))), QString());
        QCOMPARE(OUTCOME(first.patients.set(patient("p1", "Ann"))), QString());
        QCOMPARE(OUTCOME(first.patients.set(patient("p2", "Bea"))), QString());
        Appointment old = appointment("a1", "p1", {"d1"}, clock::now().addDays(-3));
        old.archived = false;
        // This writes the row without the save rules, which would refuse a past appointment that
        // is not done. It does not put the record in the store, so the load in the next line
        // brings it in.
        QCOMPARE(failure(first.appointments.saveToDatabase(old)), QString());
        QVERIFY(test::waitSettled(first.appointments.load()));
        QVERIFY(first.appointments.find("a1"));

        QCOMPARE(failure(first.appointments.archive("a1")), QString());
        QCOMPARE(failure(first.patients.archive("p1")), QString());
        // p2 is archived and restored again, so its flag has to end as false, written by the
        // second call.
        QCOMPARE(failure(first.patients.archive("p2")), QString());
        QCOMPARE(failure(first.patients.unarchive("p2")), QString());
        // Loading replaces what the memory held by what the table holds, so the flags checked next
        // were written to the rows.
        QVERIFY(test::waitSettled(first.patients.load()));
        QCOMPARE(first.patients.find("p1")->archived, std::optional<bool>(true));
        QCOMPARE(first.patients.find("p2")->archived, std::optional<bool>(false));
        // Not in the table: nothing is written and nothing fails.
        QCOMPARE(failure(first.patients.archive("missing")), QString());
    }
    test::StoreSet second;
    QVERIFY(second.loaded());
    QCOMPARE(second.appointments.find("a1")->archived, std::optional<bool>(true));
    QCOMPARE(second.patients.find("p1")->archived, std::optional<bool>(true));
    QCOMPARE(second.patients.find("p2")->archived, std::optional<bool>(false));
    // Archiving an absent id must not leave a record behind that holds nothing but the flag.
    QVERIFY(!second.patients.has("missing"));
    // The present records leave out the archived p1.
    QCOMPARE(second.patients.present().keys(), QStringList{"p2"});
}

void TestRecordStores::setDoneKeepsTheStoredFlagWhenTheSaveFails_data() {
    QTest::addColumn<bool>("withTooth");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("error");  // "" when saved
    QTest::newRow("saved") << true << false << "";
    QTest::newRow("refused") << false << false
                             << "Please document at least one treated tooth before marking this appointment as done.";
    // The tooth is there, so the rules accept the change and the write is what fails. The text is
    // a part of SQLite's message; the test looks for it inside the error.
    QTest::newRow("row not written") << true << true << "readonly";
}

// Ticking done saves through the store's rules; when the save fails the
// stored record keeps its former flag, in memory and in the table, and
// views are told so they show it again.
void TestRecordStores::setDoneKeepsTheStoredFlagWhenTheSaveFails() {
    QFETCH(bool, withTooth);
    QFETCH(bool, readOnly);
    QFETCH(QString, error);
    test::StoreSet stores;
    QVERIFY(stores.loaded());
    Appointment a = appointment("a1", "p1", {"d1"}, tomorrowAt(9));
    // Without this tooth the appointment can still be saved as not done, and the refusal comes
    // only when it is marked as done.
    if (withTooth) a.toothEntries = {AppointmentToothEntry("11", "filling")};
    QCOMPARE(OUTCOME(stores.appointments.set(a)), QString());
    QVERIFY(test::runQueued());

    QList<bool> heard;
    const ObserverKey key = ObserverKey::named(this, "heard");
    // Each notice notes the flag the store holds at that time, so the list shows what a view would
    // have drawn, in order. The observer is added after the first save has been announced and does
    // not hear it.
    stores.appointments.observableDict.observe(key, [&](const DictEvents&) {
        if (const Appointment* now = stores.appointments.find("a1")) heard << now->isDone;
    });
    auto db = db::DatabaseHelper::database();
    QVERIFY(test::waitSettled(db));
    // Writes are blocked after the appointment has been stored, so marking it as done is the one
    // that fails.
    if (readOnly) QVERIFY(test::waitSettled(db.value().execute("PRAGMA query_only = ON")));
    const QString got = OUTCOME(stores.appointments.setDone("a1", true));
    QVERIFY(test::runQueued());
    // Turned off only after the queue has run, so that the whole failed save, with its notices,
    // happens while writes are blocked. The load below then works on a normal connection.
    if (readOnly) QVERIFY(test::waitSettled(db.value().execute("PRAGMA query_only = OFF")));
    // The observer refers to variables of this function, so it is removed before the function
    // ends.
    stores.appointments.observableDict.unObserve(key);

    const bool saved = error.isEmpty();
    if (readOnly)
        QVERIFY2(got.contains(error), qPrintable(got));
    else
        QCOMPARE(got, error);
    QCOMPARE(stores.appointments.find("a1")->isDone, saved);
    // A successful save is announced once, with the new flag.
    if (saved) QCOMPARE(heard, QList<bool>{true});
    // A write that failed was shown, then taken back.
    if (readOnly) QCOMPARE(heard, (QList<bool>{true, false}));
    // A refused save changed nothing.
    if (!saved && !readOnly) QVERIFY(heard.isEmpty());
    // The load replaces the memory by the row, so the next check is about the table: a failed save
    // must not have left the flag there.
    QVERIFY(test::waitSettled(stores.appointments.load()));
    QCOMPARE(stores.appointments.find("a1")->isDone, saved);
    // An absent id does nothing.
    QCOMPARE(OUTCOME(stores.appointments.setDone("missing", true)), QString());
    QVERIFY(!stores.appointments.has("missing"));
}

// Supplies the program's main function for this test class. The class with Q_OBJECT is defined in
// a .cpp file, so the output of Qt's moc is included below; without it the meta-object and the
// list of test slots would be undefined.
KALVO_CORE_TEST_MAIN(TestRecordStores)
#include "test_record_stores.moc"

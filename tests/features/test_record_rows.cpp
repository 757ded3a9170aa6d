// Each record kind's row form goes into its real table and reads back from
// it unchanged: every key is a column of the table, flags come back as 1/0,
// lists and maps as JSON text, and the expense and lab-order fields that
// have columns of their own survive.
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include "core/database/database_helper.h"
#include "core/database/db_schema.h"
#include "core/record_fields.h"
#include "features/appointments/appointment.h"
#include "features/doctors/doctor.h"
#include "features/expenses/expense.h"
#include "features/labwork/labwork.h"
#include "features/patients/patient.h"
#include "support/temporary_home.h"
#include "support/test_folders.h"
#include "support/test_lan_mode.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

Json parsed(const char* text) { return Json::parse(text); }

}  // namespace

class TestRecordRows : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    db::Database _db;

    // Writes the row, reads the whole table back and builds the record
    // again from its only row.
    template <class R>
    void roundTrip(R record, const QString& table) {
        // Takes the record by value, since its archived flag is adjusted further down; the row is
        // made before that, from the record as it was given.
        const Json row = record.toDatabaseJson();
        auto written = _db.insertOrReplace(table, row);
        QVERIFY(test::waitSettled(written));
        QCOMPARE(test::settledError(written), QString());
        auto rows = _db.selectAll(table);
        QVERIFY(test::waitSettled(rows));
        QCOMPARE(test::settledError(rows), QString());
        // Holds because init() opens a new database for every test and a test writes one record
        // only. A second write in the same test would break it.
        QCOMPARE(rows.value().size(), size_t(1));
        const R back = R::fromJson(rows.value().front());
        // The table's "archived" column holds 0 for a record never archived.
        if (!record.archived) record.archived = false;
        // QVERIFY would print only the expression that failed, so both records are written out
        // first, in the same form, to show which field changed.
        if (!(back == record)) {
            qInfo().noquote() << "written:" << QString::fromStdString(record.toJson().dump())
                              << "\nread:   " << QString::fromStdString(back.toJson().dump());
        }
        QVERIFY(back == record);
    }

private slots:
    void init() {
        // A new folder and database for each test, which roundTrip needs in order to find its
        // record as the only row.
        test::openDatabaseInNewFolder(_dir, _db);
    }
    void cleanup() {
        // The database is shut down before its folder is removed, so no file in the folder is
        // still open at that point.
        db::DatabaseHelper::shutdown();
        test::setLanMode({});
        test::setAppSupportDir(QString());
        _dir.reset();
    }

    // Covers values that are easily lost: a tooth with an empty text, a flag that is false between
    // two that are true, and an archived flag that is set.
    void patient() {
        roundTrip(Patient::fromJson(parsed(
                      R"({"id":"p1","title":"Ann Smith","birth":1980,"gender":1,"phone":"555","email":"a@b",
                          "address":"Main 1","tags":["vip","child"],"notes":"n","teeth":{"11":"crown","21":""},
                          "medical_history":"mh","allergies":"al","medications":"me","medical_alerts":"ma",
                          "blood_pressure":"120/80","emergency_contact":"Bob","requires_antibiotic":true,
                          "pregnant":false,"smoker":true,"profile_image":"x.jpg","archived":true})")),
                  "patients");
    }

    void appointment() {
        Appointment a = Appointment::fromJson(parsed(
            R"({"id":"a1","operators_ids":["d1","d2"],"patient_id":"p1","pre_op_notes":"pre","post_op_notes":"post",
                "prescriptions":["x 1/day","y"],"price":150.5,"paid":100,"imgs":["i.jpg"],"is_done":true,
                "tooth_entries":[{"tooth_id":"11","status":"crown","notes":"n","media_paths":["m.jpg"],
                                  "follow_up_needed":true}]})"));
        // The JSON leaves the date out, so it is set here, in the machine's local time zone. The
        // JSON has no archived flag either, so this record takes the path in roundTrip where an
        // unset flag is expected back as false.
        a.date = QDateTime(QDate(2025, 3, 11), QTime(14, 5, 30, 250));
        roundTrip(a, "appointments");
    }

    // Archived is given as false here, so the value read back must match without the adjustment
    // that roundTrip makes for an unset flag.
    void doctor() {
        roundTrip(Doctor::fromJson(parsed(
                      R"({"id":"d1","title":"Dr. Lina","dutyDays":["monday","friday"],"email":"l@x",
                          "lockToUserIDs":["u1"],"archived":false})")),
                  "doctors");
    }

    void expense() {
        Expense e = Expense::fromJson(parsed(
            R"({"id":"e1","note":"gloves","amount":25.5,"paid":true,"issuer":"Supply Co","phoneNumber":"555",
                "items":["gloves","masks"],"tags":["monthly"],"operatorsIDs":["d1","d2"]})"));
        // Ends in 456 milliseconds, so the value is not a whole second: 2024-10-04 00:02:03.456
        // UTC.
        e.date = QDateTime::fromMSecsSinceEpoch(1728000123456);
        roundTrip(e, "expenses");
    }

    void labwork() {
        // Two operators are given because a lab order also has a single doctor column; both ids
        // have to come back, not just one.
        Labwork l = Labwork::fromJson(parsed(
            R"({"id":"l1","operatorsIDs":["d1","d2"],"patientID":"p1","note":"crown","paid":true,"price":300,
                "lab":"Lab A","phoneNumber":"555","delivered":true})"));
        l.date = QDateTime::fromMSecsSinceEpoch(1728000123456);
        roundTrip(l, "labwork");
    }

    // A row made from a kind's field table holds exactly the columns the
    // table writes, in its order, and those are the schema's columns but
    // the ones the kind never writes.
    void rowHoldsTheTablesColumns_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rowKeys");
        // Collects the keys in the order the row holds them, since the test compares them as a
        // list and not as a set.
        const auto add = [](const char* table, const Json& row) {
            QStringList keys;
            for (const auto& [key, value] : row.items()) keys << QString::fromStdString(key);
            QTest::newRow(table) << QString::fromLatin1(table) << keys;
        };
        // Archived set, so that no column is left out.
        add("patients", Patient::fromJson(parsed(R"({"id":"p1","archived":false})")).toDatabaseJson());
        add("doctors", Doctor::fromJson(parsed(R"({"id":"d1","archived":true})")).toDatabaseJson());
        add("appointments", Appointment::fromJson(parsed(R"({"id":"a1","archived":true})")).toDatabaseJson());
        add("expenses", Expense::fromJson(parsed(R"({"id":"e1","archived":false})")).toDatabaseJson());
        add("labwork", Labwork::fromJson(parsed(R"({"id":"l1","archived":true})")).toDatabaseJson());
    }

    void rowHoldsTheTablesColumns() {
        QFETCH(QString, table);
        QFETCH(QStringList, rowKeys);
        const fields::TableSpec* spec = fields::table(table);
        // Checked before `spec` is used below: a table name without a field table gives null, and
        // the test then stops here.
        QVERIFY(spec);
        QStringList written;
        QStringList all;
        for (const fields::ColumnSpec& c : spec->columns) {
            // An entry without a name has no column in the table, so it belongs in neither list.
            if (!c.name) continue;
            all << QString::fromLatin1(c.name);
            if (c.written) written << QString::fromLatin1(c.name);
        }
        // The order counts as well: a row with the right keys in another order fails here.
        QCOMPARE(rowKeys, written);
        // `all` also holds the columns that the kind does not write, so a column added to the
        // schema but not to the field table, or the reverse, is caught even when no row would show
        // it.
        QCOMPARE(all, *db::schema::columnsOf(table));
    }

    // Plain SQL is used because a row made by toDatabaseJson would fill the newer columns too.
    // With those left out, fromJson has to fall back on doctor_id and description.
    void labworkRowWithoutKeptColumnsUsesItsDoctor() {
        // A row written before the kept columns existed names one doctor.
        auto written = _db.execute(
            "INSERT INTO labwork (id, patient_id, doctor_id, date, description, created_at, updated_at) "
            "VALUES ('l2', 'p1', 'd7', 1728000000000, 'bridge', 1, 2)");
        QVERIFY(test::waitSettled(written));
        QCOMPARE(test::settledError(written), QString());
        auto rows = _db.selectAll("labwork");
        QVERIFY(test::waitSettled(rows));
        const Labwork l = Labwork::fromJson(rows.value().front());
        // The single doctor becomes a list of one, d7, and the description becomes the note.
        QCOMPARE(l.operatorsIDs, QStringList{"d7"});
        QCOMPARE(l.note, QString("bridge"));
        // The insert names no price and no lab, so the record gets 0 and an empty text for them
        // instead of failing to load.
        QCOMPARE(l.price, 0.0);
        QCOMPARE(l.lab, QString());
    }
};

KALVO_CORE_TEST_MAIN(TestRecordRows)
#include "test_record_rows.moc"

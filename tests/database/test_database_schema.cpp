// The clinic database file: a new file's schema, the upgrades from older
// versions, a newer file, a failing upgrade, client mode's in-memory
// database and the file list.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "core/database/database_helper.h"
#include "core/database/db_schema.h"
#include "core/settings/local_settings.h"
#include "database/raw_sqlite.h"
#include "database/unusable_database.h"
#include "support/console_capture.h"
#include "support/test_data.h"
#include "support/test_folders.h"
#include "support/test_lan_mode.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;
using namespace kalvo::db;
using kalvo::test::RawSqlite;

namespace {

QStringList readGolden(const QString& name) {
    QStringList lines = QString::fromUtf8(test::readTestData("database/" + name)).split('\n');
    // Drops blank lines, so a trailing newline in the golden file does not count as a difference.
    lines.removeAll(QString());
    return lines;
}

// The golden lines of one table's columns, without the "column|table|" prefix.
QStringList goldenColumns(const QString& table) {
    QStringList out;
    // Cutting the first two fields gives the format of RawSqlite::columns, so the two compare
    // directly: "column|users|id|TEXT|0|NULL|1" becomes "id|TEXT|0|NULL|1". The bar after the
    // table name keeps a longer name with the same beginning from matching.
    for (const auto& line : readGolden(QStringLiteral("schema_v8.golden")))
        if (line.startsWith("column|" + table + "|")) out << line.section('|', 2);
    return out;
}

// Takes its list by value, so the caller's list keeps its order.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// The version-8 statements with one table's creation replaced.
QString v8TablesExcept(const QString& table, const QString& replacement) {
    QStringList statements;
    for (const auto& sql : schema::createStatements()) {
        // Index statements are skipped, so fixtures built from this start without the indexes a
        // new file has.
        if (!sql.startsWith("CREATE TABLE ")) continue;
        // The " (" after the name makes the match exact.
        statements << (sql.startsWith("CREATE TABLE " + table + " (") ? replacement : sql);
    }
    // An empty replacement leaves the table out altogether, which
    // keptColumnStepFailsTheOpenOnAnyOtherFailure uses to put a view in its place.
    statements.removeAll(QString());
    // The closing separator lets callers append more SQL directly.
    return statements.join(";\n") + ";\n";
}

// The oldest layout the tests start from. It has no indexes, and it lacks users.doctor_id,
// patients.smoker, patients.profile_image, appointments.tooth_entries and
// doctors.lock_to_user_ids, so the upgrade has to supply all of these.
const QString kV1Schema = QStringLiteral(R"(
CREATE TABLE users (id TEXT PRIMARY KEY, username TEXT UNIQUE NOT NULL, email TEXT, password TEXT NOT NULL,
  role TEXT NOT NULL, permissions TEXT, active INTEGER DEFAULT 1, created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE TABLE patients (id TEXT PRIMARY KEY, title TEXT NOT NULL, birth INTEGER NOT NULL, gender INTEGER NOT NULL,
  phone TEXT, email TEXT, address TEXT, tags TEXT, notes TEXT, teeth TEXT, allergies TEXT,
  archived INTEGER DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
CREATE TABLE doctors (id TEXT PRIMARY KEY, title TEXT NOT NULL, email TEXT NOT NULL, duty_days TEXT,
  locked INTEGER DEFAULT 0, archived INTEGER DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
CREATE TABLE appointments (id TEXT PRIMARY KEY, patient_id TEXT NOT NULL, operators_ids TEXT NOT NULL,
  date INTEGER NOT NULL, time TEXT NOT NULL, price REAL DEFAULT 0, paid REAL DEFAULT 0, notes TEXT,
  prescriptions TEXT, pre_op_notes TEXT, post_op_notes TEXT, is_done INTEGER DEFAULT 0, imgs TEXT,
  archived INTEGER DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL,
  FOREIGN KEY (patient_id) REFERENCES patients (id));
CREATE TABLE labwork (id TEXT PRIMARY KEY, patient_id TEXT, doctor_id TEXT, date INTEGER NOT NULL,
  description TEXT, delivered INTEGER DEFAULT 0, paid INTEGER DEFAULT 0, locked INTEGER DEFAULT 0,
  archived INTEGER DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL,
  FOREIGN KEY (patient_id) REFERENCES patients (id), FOREIGN KEY (doctor_id) REFERENCES doctors (id));
CREATE TABLE expenses (id TEXT PRIMARY KEY, date INTEGER NOT NULL, amount REAL NOT NULL, description TEXT,
  items TEXT, locked INTEGER DEFAULT 0, archived INTEGER DEFAULT 0, created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE TABLE settings (id TEXT PRIMARY KEY, key TEXT UNIQUE NOT NULL, value TEXT NOT NULL,
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
)");

// Columns are named in each insert, so the same rows fit the version 1, 5, 7, 8 and 9 fixtures.
// The numbers differ from table to table and between created_at and updated_at, so a copy that
// mixes up columns shows. Doctor d2 has no duty_days, to check that NULL survives, and no lab
// order refers to d2 yet.
const QString kFixtureRows = QStringLiteral(R"(
INSERT INTO patients (id, title, birth, gender, created_at, updated_at) VALUES ('p1', 'Ana', 1990, 0, 10, 11);
INSERT INTO doctors (id, title, email, duty_days, created_at, updated_at)
  VALUES ('d1', 'Dr One', 'one@x', '["monday"]', 20, 21);
INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES ('d2', 'Dr Two', 'two@x', 22, 23);
INSERT INTO appointments (id, patient_id, operators_ids, date, time, price, created_at, updated_at)
  VALUES ('a1', 'p1', '["d1"]', 1700000000000, '10:00', 150.0, 30, 31);
INSERT INTO labwork (id, patient_id, doctor_id, date, description, created_at, updated_at)
  VALUES ('l1', 'p1', 'd1', 1700000000000, 'crown', 40, 41);
INSERT INTO expenses (id, date, amount, description, created_at, updated_at)
  VALUES ('e1', 1700000000000, 25.5, 'gloves', 50, 51);
)");

}  // namespace

class TestDatabaseSchema : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _dir;

    // Has to match the path the helper builds below the application support folder, which init
    // points at _dir.
    QString dbPath() const { return _dir->filePath("database/kalvo_clinic.db"); }
    void makeFixture(const QString& sql) {
        QVERIFY(QDir().mkpath(_dir->filePath("database")));
        // The connection closes at the end of this function, before the helper opens the file.
        RawSqlite raw(dbPath());
        QCOMPARE(raw.exec(sql), QString());
    }
    // Opens through the helper and closes again; "" or the open's error.
    QString openAndClose() {
        // The error is read before closing, and the close also follows a failed open, so the next
        // call starts with a fresh attempt.
        auto opened = DatabaseHelper::database();
        if (!test::waitSettled(opened)) return QStringLiteral("timed out");
        const QString error = test::settledError(opened);
        auto closed = DatabaseHelper::close();
        if (!test::waitSettled(closed)) return QStringLiteral("close timed out");
        return error;
    }
    void checkLabworkReferencesDoctors() {
        RawSqlite raw(dbPath());
        const QStringList keys = raw.rows(QStringLiteral("PRAGMA foreign_key_list(labwork)"));
        QStringList referenced;
        // Keeps the referenced table and the two column names. A row such as
        // "0|0|doctors|doctor_id|id|NO ACTION|NO ACTION|NONE" becomes "doctors|doctor_id|id".
        for (const auto& k : keys) referenced << k.section('|', 2, 4);
        QCOMPARE(sorted(referenced), QStringList({"doctors|doctor_id|id", "patients|patient_id|id"}));
        // SQLite enforces foreign keys per connection and only on request, so enforcement is
        // switched on first. The insert needs p1 and d2 from kFixtureRows and fails if the
        // reference still names a table that no longer exists.
        QCOMPARE(raw.exec(QStringLiteral(
                     "PRAGMA foreign_keys = ON; "
                     "INSERT INTO labwork (id, patient_id, doctor_id, date, created_at, updated_at) "
                     "VALUES ('l9', 'p1', 'd2', 1, 1, 1)")),
                 QString());
    }

private slots:
    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        test::setAppSupportDir(_dir->path());
        // The per-computer settings box is left alone: the mode comes from here.
        test::setLanMode([] { return QStringLiteral("server"); });
    }
    void cleanup() {
        // The database is shut down before its folder is deleted, and the overrides are cleared so
        // that the next test starts from the defaults.
        DatabaseHelper::shutdown();
        test::setLanMode({});
        test::setAppSupportDir(QString());
        _dir.reset();
    }

    void newDatabaseHasTheVersion8Schema() {
        test::ConsoleCapture console;
        QCOMPARE(openAndClose(), QString());
        QCOMPARE(console.lines(), QStringList{"Opening database at: " + dbPath()});
        RawSqlite raw(dbPath());
        QCOMPARE(raw.userVersion(), 8);
        const QStringList golden = readGolden(QStringLiteral("schema_v8.golden"));
        QVERIFY(!golden.isEmpty());
        const QStringList dump = raw.schemaDump();
        // Prints the whole dump on a mismatch, because QCOMPARE shows only the first difference
        // between two lists.
        if (dump != golden) qInfo().noquote() << "actual schema:\n" + dump.join('\n');
        QCOMPARE(dump, golden);
        QCOMPARE(raw.rows("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), QStringList{"7"});
        // SQLite's automatic indexes for PRIMARY KEY and UNIQUE have no SQL text, so this counts
        // only the ones created explicitly.
        QCOMPARE(raw.rows("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"),
                 QStringList{"8"});
        QCOMPARE(raw.rows("PRAGMA foreign_keys"), QStringList{"0"});
    }

    void reopeningChangesNothing() {
        QCOMPARE(openAndClose(), QString());
        QStringList before;
        {
            // The inner scope closes this connection before the helper opens the file again.
            RawSqlite raw(dbPath());
            before = raw.schemaDump();
        }
        QCOMPARE(openAndClose(), QString());
        RawSqlite raw(dbPath());
        QCOMPARE(raw.schemaDump(), before);
    }

    void upgradesFromVersion1KeepingRows() {
        // user_version is what tells the helper which steps to run, so each fixture has to set it.
        makeFixture(kV1Schema + kFixtureRows + "PRAGMA user_version = 1;");
        QCOMPARE(openAndClose(), QString());
        RawSqlite raw(dbPath());
        QCOMPARE(raw.userVersion(), 8);
        // Added columns come last, so compare each table's columns as a set;
        // the rebuilt doctors table has the exact order.
        for (const QString table : {"users", "patients", "appointments", "labwork", "expenses", "settings"})
            QCOMPARE(sorted(raw.columns(table)), sorted(goldenColumns(table)));
        // Rebuilding creates the table anew instead of appending columns, so here the order must
        // match as well.
        QCOMPARE(raw.columns("doctors"), goldenColumns("doctors"));
        // The version 1 fixture has none of these, so all eight come from the upgrade.
        QCOMPARE(raw.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
                 QStringList({"idx_appointments_archived", "idx_appointments_date", "idx_appointments_operators",
                              "idx_appointments_patient", "idx_expenses_date", "idx_labwork_doctor",
                              "idx_labwork_patient", "idx_patients_archived"}));
        QCOMPARE(raw.rows("SELECT id, title, email, duty_days, lock_to_user_ids, locked, archived, created_at, "
                          "updated_at FROM doctors ORDER BY id"),
                 QStringList({R"(d1|Dr One|one@x|["monday"]|NULL|0|0|20|21)", "d2|Dr Two|two@x|NULL|NULL|0|0|22|23"}));
        // Rows that existed before an upgrade take the new column's default: smoker becomes 0,
        // while profile_image has none and stays NULL.
        QCOMPARE(raw.rows("SELECT id, title, birth, smoker, profile_image FROM patients"),
                 QStringList{"p1|Ana|1990|0|NULL"});
        QCOMPARE(raw.rows("SELECT id, price, tooth_entries FROM appointments"), QStringList{"a1|150.0|NULL"});
        QCOMPARE(raw.rows("SELECT id, description FROM expenses"), QStringList{"e1|gloves"});
        checkLabworkReferencesDoctors();
    }

    void upgradesFromVersion7RebuildingDoctors() {
        const QString oldDoctors = QStringLiteral(
            "CREATE TABLE doctors (id TEXT PRIMARY KEY, title TEXT NOT NULL, email TEXT, duty_days TEXT, "
            "lock_to_user_ids TEXT, locked INTEGER DEFAULT 0, archived INTEGER DEFAULT 0, "
            "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)");
        // Doctor d2 gets a lock list and the archived flag, so the rebuild has to carry over
        // values that differ from the defaults. With d1 alone, a copy that forgot these columns
        // would pass unnoticed.
        makeFixture(v8TablesExcept("doctors", oldDoctors) + kFixtureRows +
                    "UPDATE doctors SET lock_to_user_ids = '[\"u1\"]', archived = 1 WHERE id = 'd2';"
                    "PRAGMA user_version = 7;");
        QStringList otherTablesBefore;
        {
            RawSqlite raw(dbPath());
            // doctors is rebuilt, and labwork and expenses gain the kept columns. Everything else
            // must keep its SQL text unchanged.
            otherTablesBefore = raw.rows("SELECT name, sql FROM sqlite_master WHERE name NOT IN "
                                         "('doctors', 'labwork', 'expenses') ORDER BY name");
        }
        QCOMPARE(openAndClose(), QString());
        RawSqlite raw(dbPath());
        QCOMPARE(raw.userVersion(), 8);
        QCOMPARE(raw.columns("doctors"), goldenColumns("doctors"));
        // The tests rely on the order of createStatements: 0 is users, 1 patients, 2 doctors and 5
        // expenses. The rebuilt table must have the same SQL text as in a new file.
        QCOMPARE(raw.rows("SELECT sql FROM sqlite_master WHERE name = 'doctors'"),
                 QStringList{schema::createStatements().at(2)});
        QCOMPARE(raw.rows("SELECT * FROM doctors ORDER BY id"),
                 QStringList({R"(d1|Dr One|one@x|["monday"]|NULL|0|0|20|21)", R"(d2|Dr Two|two@x|NULL|["u1"]|0|1|22|23)"}));
        // The table used while rebuilding must be gone afterwards.
        QCOMPARE(raw.rows("SELECT name FROM sqlite_master WHERE name = 'doctors_temp'"), QStringList());
        QCOMPARE(raw.rows("SELECT name, sql FROM sqlite_master WHERE name NOT IN "
                          "('doctors', 'labwork', 'expenses') ORDER BY name"),
                 otherTablesBefore);
        // Renaming a table in SQLite can rewrite the references in other tables, so labwork could
        // end up pointing at the temporary name.
        QCOMPARE(raw.rows("SELECT sql FROM sqlite_master WHERE name = 'labwork'").value(0).contains("doctors_temp"),
                 false);
        checkLabworkReferencesDoctors();
    }

    void newerVersionKeepsTablesAndRows() {
        // Cuts the closing parenthesis and adds a column that version 8 does not know. This needs
        // the statement to end in ")".
        const QString extraPatients = schema::createStatements().at(1).chopped(1) + ", nickname TEXT)";
        makeFixture(v8TablesExcept("patients", extraPatients) +
                    "CREATE TABLE referrals (id TEXT PRIMARY KEY, note TEXT);"
                    "INSERT INTO referrals VALUES ('r1', 'kept');" +
                    kFixtureRows + "UPDATE patients SET nickname = 'Annie'; PRAGMA user_version = 9;");
        // The fixture is marked version 9 and has an extra table and an extra column. Opening it
        // sets the version back to 8 without dropping either.
        QStringList before;
        QStringList rowsBefore;
        {
            RawSqlite raw(dbPath());
            before = raw.schemaDump();
            for (const QString table : {"patients", "doctors", "appointments", "labwork", "expenses", "referrals"})
                rowsBefore << raw.rows("SELECT * FROM " + table);
        }
        QCOMPARE(openAndClose(), QString());
        RawSqlite raw(dbPath());
        QCOMPARE(raw.userVersion(), 8);
        QStringList rowsAfter;
        for (const QString table : {"patients", "doctors", "appointments", "labwork", "expenses", "referrals"})
            rowsAfter << raw.rows("SELECT * FROM " + table);
        // The kept expense and lab-order columns are appended as NULLs.
        for (auto& line : rowsAfter) {
            // Both tables gain four columns at the end, so the old row followed by four NULL cells
            // is expected. Cutting them makes the rows comparable with those read before. A change
            // in the number of kept columns for a table has to be made here too.
            if (line.startsWith("e1|")) line.chop(QStringLiteral("|NULL|NULL|NULL|NULL").size());
            if (line.startsWith("l1|")) line.chop(QStringLiteral("|NULL|NULL|NULL|NULL").size());
        }
        QCOMPARE(rowsAfter, rowsBefore);
        // Only the kept columns were added; everything else is as it was.
        QStringList after = raw.schemaDump();
        // Collects lines that are new in the dump. Adding a column also changes the stored CREATE
        // TABLE text, so the "master" lines of expenses and labwork count as new besides the
        // column lines.
        QStringList added;
        for (const auto& line : after)
            if (!before.contains(line)) added << line;
        QStringList expectedAdded;
        for (const auto& line : readGolden(QStringLiteral("schema_v8.golden"))) {
            // These whole lines come from the golden file, so an upgraded table must end with the
            // same SQL text as a freshly created one.
            if (line.startsWith("master|table|expenses|") || line.startsWith("master|table|labwork|")) {
                expectedAdded << line;
            }
        }
        // One column line for each entry in addedColumns, with type and default taken from the
        // golden file.
        for (const auto& c : schema::addedColumns()) {
            for (const auto& line : goldenColumns(c.table))
                if (line.startsWith(c.column + "|")) expectedAdded << "column|" + c.table + "|" + line;
        }
        QCOMPARE(sorted(added), sorted(expectedAdded));
        // The unknown column is still there and still in last place.
        QCOMPARE(raw.columns("patients").last(), QStringLiteral("nickname|TEXT|0|NULL|0"));
    }

    void failingUpgradeLeavesTheFileAndIsRetried() {
        // Version 5: steps 5 and 6 add columns before step 7 fails on the
        // table left in its way; the rollback must remove them again.
        QString oldUsers = schema::createStatements().at(0);
        // Done on the users statement alone, before it joins the others: labwork has a doctor_id
        // column too, and replacing in the whole script would remove that one as well.
        oldUsers.replace(", doctor_id TEXT", "");
        QString v5 = v8TablesExcept("users", oldUsers);
        v5.replace(", profile_image TEXT", "");
        // The leftover doctors_temp blocks the rebuild of doctors, since a table of that name
        // cannot be created again.
        makeFixture(v5 + kFixtureRows +
                    "CREATE TABLE doctors_temp (id TEXT); PRAGMA user_version = 5;");
        QStringList before;
        {
            RawSqlite raw(dbPath());
            before = raw.schemaDump();
        }
        test::ConsoleCapture console;
        auto first = DatabaseHelper::database();
        QVERIFY(test::waitSettled(first));
        QVERIFY(test::settledError(first).contains("doctors_temp"));
        // One line for the attempt to open and one for its error. The counts further down build on
        // this.
        QCOMPARE(console.lines().size(), 2);
        QCOMPARE(console.lines().at(1), "error " + test::settledError(first) + " during open, closing...");
        {
            RawSqlite raw(dbPath());
            // The version number is rolled back together with the columns. Otherwise the next open
            // would skip steps that never took effect.
            QCOMPARE(raw.userVersion(), 5);
            QCOMPARE(raw.schemaDump(), before);
        }
        auto exists = DatabaseHelper::databaseExists();
        QVERIFY(test::waitSettled(exists));
        // A failed open is reported as "does not exist" and not as an error.
        QCOMPARE(exists.value(), false);
        // Two more lines, so the earlier failure was not remembered and handed out again.
        QCOMPARE(console.lines().size(), 4);  // the second call tried again

        {
            RawSqlite raw(dbPath());
            QCOMPARE(raw.exec("DROP TABLE doctors_temp"), QString());
        }
        // With the obstacle gone the same call succeeds within the same process, with no shutdown
        // in between.
        exists = DatabaseHelper::databaseExists();
        QVERIFY(test::waitSettled(exists));
        QCOMPARE(exists.value(), true);
        QVERIFY(test::waitSettled(DatabaseHelper::close()));
        RawSqlite raw(dbPath());
        QCOMPARE(raw.userVersion(), 8);
        // doctor_id was appended by the upgrade and so stands at the end, which is why the order
        // is ignored.
        QCOMPARE(sorted(raw.columns("users")), sorted(goldenColumns("users")));
        QCOMPARE(raw.rows("SELECT id FROM doctors ORDER BY id"), QStringList({"d1", "d2"}));
    }

    void clientModeSharesOneInMemoryDatabase() {
        test::setLanMode([] { return QStringLiteral("client"); });
        test::ConsoleCapture console;
        auto first = DatabaseHelper::database();
        // Requested while the first open is still pending, so it has to join that one. The single
        // console line and the equal handles below show that only one database was opened.
        auto second = DatabaseHelper::database();
        QVERIFY(!first.isSettled());
        QVERIFY(test::waitSettled(first));
        QVERIFY(test::waitSettled(second));
        QCOMPARE(test::settledError(second), QString());
        QCOMPARE(console.lines(), QStringList{"Opening in-memory database for Client Mode"});
        QCOMPARE(first.value(), second.value());

        auto wrote = first.value().insertOrReplace(
            "patients", {{"id", "p1"}, {"title", "Ana"}, {"birth", 1990}, {"gender", 0}, {"created_at", 1},
                         {"updated_at", 1}});
        // Sent without waiting for the insert, yet it must see the new row, so requests have to
        // run in the order they were issued.
        auto read = second.value().query("SELECT id, title FROM patients");
        QVERIFY(test::waitSettled(read));
        QCOMPARE(test::settledError(wrote), QString());
        QCOMPARE(read.value().size(), size_t(1));
        auto version = second.value().query("PRAGMA user_version");
        QVERIFY(test::waitSettled(version));
        // A row is an object keyed by column name. It has a single entry here, so the first one is
        // the version.
        QCOMPARE(version.value().at(0).begin()->get<int>(), 8);
        QVERIFY(!QFile::exists(dbPath()));

        // Closing drops the in-memory data; the old handle no longer works.
        QVERIFY(test::waitSettled(DatabaseHelper::close()));
        auto stale = first.value().query("SELECT 1");
        QVERIFY(test::waitSettled(stale));
        QVERIFY(test::settledError(stale).contains("database_closed"));
        auto reopened = DatabaseHelper::database();
        QVERIFY(test::waitSettled(reopened));
        // The new database must be a different one, and its empty patients table shows that
        // nothing was carried over.
        QVERIFY(reopened.value() != first.value());
        auto empty = reopened.value().query("SELECT count(*) AS n FROM patients");
        QVERIFY(test::waitSettled(empty));
        QCOMPARE(empty.value().at(0).at("n").get<int>(), 0);
    }

    void closeThenOpenFollowsTheLanMode() {
        QString mode = QStringLiteral("client");
        // Captures the variable by reference, so assigning to it changes what the next open sees.
        // The test passes only if the mode is read again for each open and not remembered from the
        // first.
        test::setLanMode([&mode] { return mode; });
        QCOMPARE(openAndClose(), QString());
        QVERIFY(!QFile::exists(dbPath()));
        mode = QStringLiteral("server");
        QCOMPARE(openAndClose(), QString());
        QVERIFY(QFile::exists(dbPath()));
    }

    void modeComesFromThePerComputerSettings() {
        test::setDocumentsDir(_dir->filePath("documents"));
        // Removes the override set in init, so that the value from the settings is used. The
        // documents folder is redirected first, before the settings are loaded.
        test::setLanMode({});
        QVERIFY(test::waitSettled(localSettings().ready()));
        const QString before = localSettings().lanMode;
        localSettings().lanMode = QStringLiteral("client");
        test::ConsoleCapture console;
        const QString error = openAndClose();
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the changed mode would carry over to later tests in the same process.
        localSettings().lanMode = before;
        test::setDocumentsDir(QString());
        QCOMPARE(error, QString());
        QCOMPARE(console.lines(), QStringList{"Opening in-memory database for Client Mode"});
    }

    void keptColumnStepPassesOnlyOverAColumnThatIsThere() {
        // The check compares names as written; SQLite does not, so the step
        // runs and meets "duplicate column name", which is no failure.
        QString expenses = schema::createStatements().at(5);
        // Takes off the closing parenthesis so that one more column can be added in the
        // replacement below.
        expenses.chop(1);
        makeFixture(v8TablesExcept("expenses", expenses + ", Issuer TEXT)") + kFixtureRows +
                    "PRAGMA user_version = 8;");
        QCOMPARE(openAndClose(), QString());
        RawSqlite raw(dbPath());
        // The existing column keeps its spelling, and the steps for the other kept columns still
        // run after the one that was passed over.
        QVERIFY(raw.columns("expenses").contains("Issuer|TEXT|0|NULL|0"));
        QVERIFY(raw.columns("expenses").contains("operators_ids|TEXT|0|NULL|0"));
        QVERIFY(raw.columns("labwork").contains("operators_ids|TEXT|0|NULL|0"));
    }

    void keptColumnStepFailsTheOpenOnAnyOtherFailure() {
        // "expenses" is a view here: a column cannot be added to it.
        makeFixture(v8TablesExcept("expenses", QString()) +
                    "CREATE TABLE old_expenses (id TEXT, date INTEGER, amount REAL);"
                    "CREATE VIEW expenses AS SELECT * FROM old_expenses; PRAGMA user_version = 8;");
        QStringList before;
        {
            RawSqlite raw(dbPath());
            before = raw.schemaDump();
        }
        auto opened = DatabaseHelper::database();
        QVERIFY(test::waitSettled(opened));
        QVERIFY2(test::settledError(opened).contains("Cannot add a column to a view"),
                 qPrintable(test::settledError(opened)));
        RawSqlite raw(dbPath());
        // The dump covers labwork too, so no kept column may stay behind in another table when the
        // step for expenses fails.
        QCOMPARE(raw.schemaDump(), before);
    }

    void unusableFileFailsTheOpenNamingItAndLeavesItAlone_data() {
        // `damage` chooses how the file is spoiled, and `reason` is the SQLite message expected in
        // the error.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("locked") << "locked" << "database is locked";
        QTest::newRow("not a database") << "text" << "file is not a database";
        QTest::newRow("damaged schema") << "schema" << "database disk image is malformed";
        QTest::newRow("read-only") << "read-only" << "attempt to write a readonly database";
        QTest::newRow("full disk on a first start") << "full" << "database or disk is full";
    }
    void unusableFileFailsTheOpenNamingItAndLeavesItAlone() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        // Keeps the locked row short: the open gives up after about 50 milliseconds instead of the
        // normal waiting time.
        SqliteConnection::setBusyTimeout(std::chrono::milliseconds(50));
        // The other rows need a valid database to spoil. The full-disk row starts without a file,
        // so creating one is what fails.
        if (damage != "full") {
            QCOMPARE(openAndClose(), QString());
            if (damage == "text") QVERIFY(test::writeNotADatabase(dbPath()));
            if (damage == "schema") QVERIFY(test::damageTable(dbPath(), "sqlite_master"));
            if (damage == "read-only") QVERIFY(test::makeReadOnly(dbPath()));
        }
        QByteArray bytesBefore;
        // Read before the lock is taken. In the full-disk row there is no file, and the array
        // stays empty.
        if (QFile file(dbPath()); file.open(QIODevice::ReadOnly)) bytesBefore = file.readAll();
        std::unique_ptr<test::HeldLock> lock;
        if (damage == "locked") {
            // An exclusive lock keeps out readers as well as writers, so the open cannot even read
            // the schema.
            lock = std::make_unique<test::HeldLock>(dbPath(), test::HeldLock::Kind::exclusive);
            QCOMPARE(lock->error(), QString());
        }
        std::unique_ptr<test::ObeyFileModes> obey;
        if (damage == "read-only") obey = std::make_unique<test::ObeyFileModes>();
        std::unique_ptr<test::PageLimit> full;
        if (damage == "full") full = std::make_unique<test::PageLimit>(2);

        auto opened = DatabaseHelper::database();
        QVERIFY(test::waitSettled(opened));
        QVERIFY(opened.hasError());
        try {
            // Rethrown to get at the concrete type, since only DatabaseFileError carries the path
            // and the bare SQLite message separately.
            std::rethrow_exception(opened.error());
        } catch (const DatabaseFileError& e) {
            QCOMPARE(e.path(), dbPath());
            QCOMPARE(e.message(), reason);
        } catch (...) {
            QFAIL(qPrintable("not a file error: " + test::settledError(opened)));
        }
        // The obstacles are lifted before the close and before the file is read back, so that
        // neither of them is hindered.
        lock.reset();
        obey.reset();
        full.reset();
        // The timeout is a setting of the class and not of one connection, so it would otherwise
        // stay short for the tests that follow.
        SqliteConnection::setBusyTimeout(SqliteConnection::kBusyTimeout);
        QVERIFY(test::waitSettled(DatabaseHelper::close()));
        if (damage == "full") return;  // nothing was there to keep
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing bytes is stricter than comparing schemas: even a change to the file header
        // would show.
        QCOMPARE(file.readAll(), bytesBefore);
    }

    void newFoldersAndFileAreForThisUserAlone() {
        // An existing folder keeps its mode; the ones made here are private.
        QVERIFY(QDir().mkpath(_dir->filePath("shared")));
        // Read, write and execute for the owner (7), nothing for the group (0), read and execute
        // for others (5): 0705. This differs from the private 0700, so tightening the existing
        // folder would be noticed.
        QVERIFY(QFile::setPermissions(_dir->filePath("shared"), QFile::ReadOwner | QFile::WriteOwner |
                                                                    QFile::ExeOwner | QFile::ReadOther |
                                                                    QFile::ExeOther));
        // Two folders below "shared" are missing here, besides the "database" folder, so the whole
        // chain has to be created with the private mode, not just the last folder.
        test::setAppSupportDir(_dir->filePath("shared/Kalvo/Kalvo"));
        QCOMPARE(openAndClose(), QString());
        const auto mode = [](const QString& path) {
            struct stat info = {};
            // The mask keeps the permission and special bits and drops the file type. A path that
            // is missing gives -1, which equals no mode.
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        QCOMPARE(mode(_dir->filePath("shared")), 0705);
        for (const char* folder : {"shared/Kalvo", "shared/Kalvo/Kalvo", "shared/Kalvo/Kalvo/database"})
            QCOMPARE(mode(_dir->filePath(folder)), 0700);
        QCOMPARE(mode(_dir->filePath("shared/Kalvo/Kalvo/database/kalvo_clinic.db")), 0600);
    }

    void databaseFilesListsWhatExists() {
        // The list is empty, but asking for it already creates the folder, as the next check
        // shows.
        QCOMPARE(DatabaseHelper::getDatabaseFiles(), QStringList());
        QVERIFY(QDir(_dir->filePath("database")).exists());  // created by the folder lookup
        QCOMPARE(DatabaseHelper::getDbFilePath(), dbPath());
        QCOMPARE(openAndClose(), QString());
        QCOMPARE(DatabaseHelper::getDatabaseFiles(), QStringList{dbPath()});
        // An empty file made by hand is enough, as the list goes by what exists and not by
        // content. Before this the closed database was listed alone, so no side file was left over
        // from the open.
        QFile shm(dbPath() + "-shm");
        QVERIFY(shm.open(QIODevice::WriteOnly));
        shm.close();
        QCOMPARE(DatabaseHelper::getDatabaseFiles(), QStringList({dbPath(), dbPath() + "-shm"}));
    }
};

KALVO_CORE_TEST_MAIN(TestDatabaseSchema)
#include "test_database_schema.moc"

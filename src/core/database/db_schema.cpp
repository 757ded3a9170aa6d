/*
 * Turns the column specs into the SQL that creates, upgrades and completes the clinic tables, and
 * into the list of columns each table has. A column marked addedAtOpen is left out of CREATE TABLE
 * and gets an ALTER TABLE statement instead, so new and older files receive it by the same later
 * step. The lists are built on first use and then kept, which means the record kinds must have
 * registered their tables before anyone asks for one.
 */
#include "core/database/db_schema.h"

#include <QHash>

#include "core/record_fields.h"

namespace kalvo::db::schema {

namespace {

using fields::column;

// The table of no record kind, declared the way the record kinds declare
// theirs (the users' table is the accounts' own).
const fields::TableSpec kSettings{
    QStringLiteral("settings"),
    {column("id", "TEXT PRIMARY KEY"), column("key", "TEXT UNIQUE NOT NULL"), column("value", "TEXT NOT NULL"),
     column("created_at", "INTEGER NOT NULL"), column("updated_at", "INTEGER NOT NULL")},
    QString()};

// The tables in the order they are created.
const QStringList kTables = {"users", "patients", "doctors", "appointments", "labwork", "expenses", "settings"};

// A name that is neither settings nor registered ends the program, so a table added to kTables
// needs a spec as well.
const fields::TableSpec& specOf(const QString& table) {
    if (table == kSettings.name) return kSettings;
    const fields::TableSpec* spec = fields::table(table);
    // Each record kind, and the accounts, register their table as the
    // library loads.
    if (!spec) qFatal("no field table for %s", qPrintable(table));
    return *spec;
}

QString createTable(const fields::TableSpec& spec) {
    QStringList entries;
    for (const fields::ColumnSpec& c : spec.columns) {
        // The column name and its declaration make one entry, such as "key TEXT UNIQUE NOT NULL".
        // A spec entry with a null name stands for no column and is passed over.
        if (c.name && !c.addedAtOpen) entries << QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(c.declared);
    }
    // Table constraints go last because SQLite accepts them only after the columns. An empty text,
    // as for settings, must add no entry, or the join would leave a trailing comma.
    if (!spec.constraints.isEmpty()) entries << spec.constraints;
    return "CREATE TABLE " + spec.name + " (" + entries.join(QStringLiteral(", ")) + ")";
}

// Index name and the rest of its statement after "CREATE INDEX ".
const QStringList kIndexTails = {
    QStringLiteral("idx_patients_archived ON patients (archived)"),
    QStringLiteral("idx_appointments_patient ON appointments (patient_id)"),
    QStringLiteral("idx_appointments_date ON appointments (date)"),
    QStringLiteral("idx_appointments_operators ON appointments (operators_ids)"),
    QStringLiteral("idx_appointments_archived ON appointments (archived)"),
    QStringLiteral("idx_labwork_patient ON labwork (patient_id)"),
    QStringLiteral("idx_labwork_doctor ON labwork (doctor_id)"),
    QStringLiteral("idx_expenses_date ON expenses (date)"),
};

QStringList prefixed(const QString& prefix, const QStringList& tails) {
    QStringList out;
    for (const auto& t : tails) out << prefix + t;
    return out;
}

}  // namespace

const QStringList& createStatements() {
    static const QStringList all = [] {
        QStringList s;
        for (const QString& table : kTables) s << createTable(specOf(table));
        // The indexes follow all the tables, since CREATE INDEX fails when its table does not
        // exist yet.
        s << prefixed(QStringLiteral("CREATE INDEX "), kIndexTails);
        return s;
    }();
    return all;
}

const QStringList& indexIfMissingStatements() {
    static const QStringList all = prefixed(QStringLiteral("CREATE INDEX IF NOT EXISTS "), kIndexTails);
    return all;
}

// Gives the statements for files whose version is below the number passed. A file at version 4
// skips 2 to 4 and gets 5, 6 and 7: tooth_entries, doctor_id and profile_image. A number without a
// step gives an empty list. Apart from the indexes these are fixed texts, so editing a column's
// spec does not change them.
const QStringList& upgradeStepStatements(int fromVersionBelow) {
    static const QStringList none;
    static const QStringList step1{QStringLiteral("ALTER TABLE doctors ADD COLUMN lock_to_user_ids TEXT")};
    static const QStringList step2 = prefixed(
        QStringLiteral("ALTER TABLE patients ADD COLUMN "),
        {QStringLiteral("medical_history TEXT"), QStringLiteral("allergies TEXT"), QStringLiteral("medications TEXT"),
         QStringLiteral("medical_alerts TEXT"), QStringLiteral("blood_pressure TEXT"),
         QStringLiteral("emergency_contact TEXT"), QStringLiteral("requires_antibiotic INTEGER DEFAULT 0"),
         QStringLiteral("pregnant INTEGER DEFAULT 0"), QStringLiteral("smoker INTEGER DEFAULT 0")});
    static const QStringList step4{QStringLiteral("ALTER TABLE appointments ADD COLUMN tooth_entries TEXT")};
    static const QStringList step5{QStringLiteral("ALTER TABLE users ADD COLUMN doctor_id TEXT")};
    static const QStringList step6{QStringLiteral("ALTER TABLE patients ADD COLUMN profile_image TEXT")};
    switch (fromVersionBelow) {
    case 2: return step1;
    case 3: return step2;
    case 4: return indexIfMissingStatements();
    case 5: return step4;
    case 6: return step5;
    case 7: return step6;
    default: return none;
    }
}

// The order matters: the rename frees the name for the new table, and the rows are copied before
// the old table is dropped. Columns are named on both sides, so the two tables may order them
// differently, but a column missing from the list is not carried over. The SELECT needs
// lock_to_user_ids, so the step that adds it has to run first on a version 1 file.
const QStringList& rebuildDoctorsStatements() {
    static const QStringList all{
        QStringLiteral("ALTER TABLE doctors RENAME TO doctors_temp"),
        createTable(specOf(QStringLiteral("doctors"))),
        QStringLiteral("INSERT INTO doctors (id, title, email, duty_days, "
                       "lock_to_user_ids, locked, archived, "
                       "created_at, updated_at) SELECT id, title, email, "
                       "duty_days, lock_to_user_ids, locked, "
                       "archived, created_at, updated_at FROM doctors_temp"),
        QStringLiteral("DROP TABLE doctors_temp"),
    };
    return all;
}

// Walking table by table keeps the columns of one table next to each other, which lets
// addKeptColumns read each table's present columns just once. The declaration must be one that
// ALTER TABLE ADD COLUMN accepts, so it cannot be UNIQUE or PRIMARY KEY.
const std::vector<AddedColumn>& addedColumns() {
    static const std::vector<AddedColumn> all = [] {
        std::vector<AddedColumn> out;
        for (const QString& table : kTables) {
            for (const fields::ColumnSpec& c : specOf(table).columns) {
                if (!c.name || !c.addedAtOpen) continue;
                const QString name = QLatin1String(c.name);
                out.push_back({table, name, "ALTER TABLE " + table + " ADD COLUMN " + name + " " + c.declared});
            }
        }
        return out;
    }();
    return all;
}

// An unknown table gives null. The pointer otherwise stays valid, since the hash is never changed
// once built.
const QStringList* columnsOf(const QString& table) {
    static const QHash<QString, QStringList> all = [] {
        QHash<QString, QStringList> c;
        for (const QString& name : kTables) {
            QStringList& columns = c[name];
            for (const fields::ColumnSpec& column : specOf(name).columns) {
                if (column.name && !column.addedAtOpen) columns << QLatin1String(column.name);
            }
        }
        // The added columns go after the created ones, the order they have in a newly created
        // file.
        for (const auto& added : addedColumns()) c[added.table] << added.column;
        return c;
    }();
    auto it = all.constFind(table);
    return it == all.constEnd() ? nullptr : &it.value();
}

}  // namespace kalvo::db::schema

#include "core/database/db_schema.h"

#include <QHash>

#include "core/record_fields.h"

namespace kalvo::db::schema {

namespace {

using fields::column;

// The two tables of no record kind, declared the way the record kinds
// declare theirs.
const fields::TableSpec kUsers{
    QStringLiteral("users"),
    {column("id", "TEXT PRIMARY KEY"), column("username", "TEXT UNIQUE NOT NULL"), column("email", "TEXT"),
     column("password", "TEXT NOT NULL"), column("role", "TEXT NOT NULL"), column("permissions", "TEXT"),
     column("doctor_id", "TEXT"), column("active", "INTEGER DEFAULT 1"), column("created_at", "INTEGER NOT NULL"),
     column("updated_at", "INTEGER NOT NULL")},
    QString()};

const fields::TableSpec kSettings{
    QStringLiteral("settings"),
    {column("id", "TEXT PRIMARY KEY"), column("key", "TEXT UNIQUE NOT NULL"), column("value", "TEXT NOT NULL"),
     column("created_at", "INTEGER NOT NULL"), column("updated_at", "INTEGER NOT NULL")},
    QString()};

// The record tables whose kinds declare no field table yet.
const fields::TableSpec kPatients{QStringLiteral("patients"),
                                  {column("id", "TEXT PRIMARY KEY"),
                                   column("title", "TEXT NOT NULL"),
                                   column("birth", "INTEGER NOT NULL"),
                                   column("gender", "INTEGER NOT NULL"),
                                   column("phone", "TEXT"),
                                   column("email", "TEXT"),
                                   column("address", "TEXT"),
                                   column("tags", "TEXT"),
                                   column("notes", "TEXT"),
                                   column("teeth", "TEXT"),
                                   column("medical_history", "TEXT"),
                                   column("allergies", "TEXT"),
                                   column("medications", "TEXT"),
                                   column("medical_alerts", "TEXT"),
                                   column("blood_pressure", "TEXT"),
                                   column("emergency_contact", "TEXT"),
                                   column("requires_antibiotic", "INTEGER DEFAULT 0"),
                                   column("pregnant", "INTEGER DEFAULT 0"),
                                   column("smoker", "INTEGER DEFAULT 0"),
                                   column("archived", "INTEGER DEFAULT 0"),
                                   column("profile_image", "TEXT"),
                                   column("created_at", "INTEGER NOT NULL"),
                                   column("updated_at", "INTEGER NOT NULL")},
                                  QString()};

const fields::TableSpec kDoctors{
    QStringLiteral("doctors"),
    {column("id", "TEXT PRIMARY KEY"), column("title", "TEXT NOT NULL"), column("email", "TEXT NOT NULL"),
     column("duty_days", "TEXT"), column("lock_to_user_ids", "TEXT"), column("locked", "INTEGER DEFAULT 0"),
     column("archived", "INTEGER DEFAULT 0"), column("created_at", "INTEGER NOT NULL"),
     column("updated_at", "INTEGER NOT NULL")},
    QString()};

const fields::TableSpec kAppointments{
    QStringLiteral("appointments"),
    {column("id", "TEXT PRIMARY KEY"), column("patient_id", "TEXT NOT NULL"), column("operators_ids", "TEXT NOT NULL"),
     column("date", "INTEGER NOT NULL"), column("time", "TEXT NOT NULL"), column("price", "REAL DEFAULT 0"),
     column("paid", "REAL DEFAULT 0"), column("notes", "TEXT"), column("prescriptions", "TEXT"),
     column("pre_op_notes", "TEXT"), column("post_op_notes", "TEXT"), column("tooth_entries", "TEXT"),
     column("is_done", "INTEGER DEFAULT 0"), column("imgs", "TEXT"), column("archived", "INTEGER DEFAULT 0"),
     column("created_at", "INTEGER NOT NULL"), column("updated_at", "INTEGER NOT NULL")},
    QStringLiteral("FOREIGN KEY (patient_id) REFERENCES patients (id)")};

const fields::TableSpec kLabwork{
    QStringLiteral("labwork"),
    {column("id", "TEXT PRIMARY KEY"), column("patient_id", "TEXT"), column("doctor_id", "TEXT"),
     column("date", "INTEGER NOT NULL"), column("description", "TEXT"), column("delivered", "INTEGER DEFAULT 0"),
     column("paid", "INTEGER DEFAULT 0"), column("locked", "INTEGER DEFAULT 0"),
     column("archived", "INTEGER DEFAULT 0"), column("created_at", "INTEGER NOT NULL"),
     column("updated_at", "INTEGER NOT NULL"), fields::addedColumn("price", "REAL"), fields::addedColumn("lab", "TEXT"),
     fields::addedColumn("phone_number", "TEXT"), fields::addedColumn("operators_ids", "TEXT")},
    QStringLiteral("FOREIGN KEY (patient_id) REFERENCES patients (id), "
                   "FOREIGN KEY (doctor_id) REFERENCES doctors (id)")};

const fields::TableSpec kExpenses{
    QStringLiteral("expenses"),
    {column("id", "TEXT PRIMARY KEY"), column("date", "INTEGER NOT NULL"), column("amount", "REAL NOT NULL"),
     column("description", "TEXT"), column("items", "TEXT"), column("locked", "INTEGER DEFAULT 0"),
     column("archived", "INTEGER DEFAULT 0"), column("created_at", "INTEGER NOT NULL"),
     column("updated_at", "INTEGER NOT NULL"), fields::addedColumn("issuer", "TEXT"),
     fields::addedColumn("phone_number", "TEXT"), fields::addedColumn("tags", "TEXT"),
     fields::addedColumn("operators_ids", "TEXT")},
    QString()};

// The tables in the order they are created.
const QStringList kTables = {"users", "patients", "doctors", "appointments", "labwork", "expenses", "settings"};

const fields::TableSpec& specOf(const QString& table) {
    if (table == kUsers.name) return kUsers;
    if (table == kSettings.name) return kSettings;
    const fields::TableSpec* spec = fields::table(table);
    for (const fields::TableSpec* local : {&kPatients, &kDoctors, &kAppointments, &kLabwork, &kExpenses}) {
        if (!spec && table == local->name) spec = local;
    }
    // Each record kind registers its table as the library loads.
    if (!spec) qFatal("no field table for %s", qPrintable(table));
    return *spec;
}

QString createTable(const fields::TableSpec& spec) {
    QStringList entries;
    for (const fields::ColumnSpec& c : spec.columns) {
        if (c.name && !c.addedAtOpen) entries << QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(c.declared);
    }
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
        s << prefixed(QStringLiteral("CREATE INDEX "), kIndexTails);
        return s;
    }();
    return all;
}

const QStringList& indexIfMissingStatements() {
    static const QStringList all = prefixed(QStringLiteral("CREATE INDEX IF NOT EXISTS "), kIndexTails);
    return all;
}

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

const QStringList* columnsOf(const QString& table) {
    static const QHash<QString, QStringList> all = [] {
        QHash<QString, QStringList> c;
        for (const QString& name : kTables) {
            QStringList& columns = c[name];
            for (const fields::ColumnSpec& column : specOf(name).columns) {
                if (column.name && !column.addedAtOpen) columns << QLatin1String(column.name);
            }
        }
        for (const auto& added : addedColumns()) c[added.table] << added.column;
        return c;
    }();
    auto it = all.constFind(table);
    return it == all.constEnd() ? nullptr : &it.value();
}

}  // namespace kalvo::db::schema

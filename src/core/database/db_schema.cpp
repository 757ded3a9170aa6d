#include "core/database/db_schema.h"

#include <QHash>

namespace kalvo::db::schema {

namespace {

const QString kCreateUsers = QStringLiteral(
    "CREATE TABLE users ("
    "id TEXT PRIMARY KEY, "
    "username TEXT UNIQUE NOT NULL, "
    "email TEXT, "
    "password TEXT NOT NULL, "
    "role TEXT NOT NULL, "
    "permissions TEXT, "
    "doctor_id TEXT, "
    "active INTEGER DEFAULT 1, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL)");

const QString kCreatePatients = QStringLiteral(
    "CREATE TABLE patients ("
    "id TEXT PRIMARY KEY, "
    "title TEXT NOT NULL, "
    "birth INTEGER NOT NULL, "
    "gender INTEGER NOT NULL, "
    "phone TEXT, "
    "email TEXT, "
    "address TEXT, "
    "tags TEXT, "
    "notes TEXT, "
    "teeth TEXT, "
    "medical_history TEXT, "
    "allergies TEXT, "
    "medications TEXT, "
    "medical_alerts TEXT, "
    "blood_pressure TEXT, "
    "emergency_contact TEXT, "
    "requires_antibiotic INTEGER DEFAULT 0, "
    "pregnant INTEGER DEFAULT 0, "
    "smoker INTEGER DEFAULT 0, "
    "archived INTEGER DEFAULT 0, "
    "profile_image TEXT, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL)");

const QString kCreateDoctors = QStringLiteral(
    "CREATE TABLE doctors ("
    "id TEXT PRIMARY KEY, "
    "title TEXT NOT NULL, "
    "email TEXT NOT NULL, "
    "duty_days TEXT, "
    "lock_to_user_ids TEXT, "
    "locked INTEGER DEFAULT 0, "
    "archived INTEGER DEFAULT 0, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL)");

const QString kCreateAppointments = QStringLiteral(
    "CREATE TABLE appointments ("
    "id TEXT PRIMARY KEY, "
    "patient_id TEXT NOT NULL, "
    "operators_ids TEXT NOT NULL, "
    "date INTEGER NOT NULL, "
    "time TEXT NOT NULL, "
    "price REAL DEFAULT 0, "
    "paid REAL DEFAULT 0, "
    "notes TEXT, "
    "prescriptions TEXT, "
    "pre_op_notes TEXT, "
    "post_op_notes TEXT, "
    "tooth_entries TEXT, "
    "is_done INTEGER DEFAULT 0, "
    "imgs TEXT, "
    "archived INTEGER DEFAULT 0, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL, "
    "FOREIGN KEY (patient_id) REFERENCES patients (id))");

const QString kCreateLabwork = QStringLiteral(
    "CREATE TABLE labwork ("
    "id TEXT PRIMARY KEY, "
    "patient_id TEXT, "
    "doctor_id TEXT, "
    "date INTEGER NOT NULL, "
    "description TEXT, "
    "delivered INTEGER DEFAULT 0, "
    "paid INTEGER DEFAULT 0, "
    "locked INTEGER DEFAULT 0, "
    "archived INTEGER DEFAULT 0, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL, "
    "FOREIGN KEY (patient_id) REFERENCES patients (id), "
    "FOREIGN KEY (doctor_id) REFERENCES doctors (id))");

const QString kCreateExpenses = QStringLiteral(
    "CREATE TABLE expenses ("
    "id TEXT PRIMARY KEY, "
    "date INTEGER NOT NULL, "
    "amount REAL NOT NULL, "
    "description TEXT, "
    "items TEXT, "
    "locked INTEGER DEFAULT 0, "
    "archived INTEGER DEFAULT 0, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL)");

const QString kCreateSettings = QStringLiteral(
    "CREATE TABLE settings ("
    "id TEXT PRIMARY KEY, "
    "key TEXT UNIQUE NOT NULL, "
    "value TEXT NOT NULL, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL)");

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
        QStringList s{kCreateUsers,  kCreatePatients, kCreateDoctors,  kCreateAppointments,
                      kCreateLabwork, kCreateExpenses, kCreateSettings};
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
    static const QStringList step2 = prefixed(QStringLiteral("ALTER TABLE patients ADD COLUMN "),
                                              {QStringLiteral("medical_history TEXT"),
                                               QStringLiteral("allergies TEXT"),
                                               QStringLiteral("medications TEXT"),
                                               QStringLiteral("medical_alerts TEXT"),
                                               QStringLiteral("blood_pressure TEXT"),
                                               QStringLiteral("emergency_contact TEXT"),
                                               QStringLiteral("requires_antibiotic INTEGER DEFAULT 0"),
                                               QStringLiteral("pregnant INTEGER DEFAULT 0"),
                                               QStringLiteral("smoker INTEGER DEFAULT 0")});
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
        kCreateDoctors,
        QStringLiteral("INSERT INTO doctors (id, title, email, duty_days, lock_to_user_ids, locked, archived, "
                       "created_at, updated_at) SELECT id, title, email, duty_days, lock_to_user_ids, locked, "
                       "archived, created_at, updated_at FROM doctors_temp"),
        QStringLiteral("DROP TABLE doctors_temp"),
    };
    return all;
}

const std::vector<AddedColumn>& addedColumns() {
    static const std::vector<AddedColumn> all = [] {
        std::vector<AddedColumn> out;
        const auto add = [&out](const QString& table, const QString& column, const QString& type) {
            out.push_back({table, column, "ALTER TABLE " + table + " ADD COLUMN " + column + " " + type});
        };
        add(QStringLiteral("expenses"), QStringLiteral("issuer"), QStringLiteral("TEXT"));
        add(QStringLiteral("expenses"), QStringLiteral("phone_number"), QStringLiteral("TEXT"));
        add(QStringLiteral("expenses"), QStringLiteral("tags"), QStringLiteral("TEXT"));
        add(QStringLiteral("expenses"), QStringLiteral("operators_ids"), QStringLiteral("TEXT"));
        add(QStringLiteral("labwork"), QStringLiteral("price"), QStringLiteral("REAL"));
        add(QStringLiteral("labwork"), QStringLiteral("lab"), QStringLiteral("TEXT"));
        add(QStringLiteral("labwork"), QStringLiteral("phone_number"), QStringLiteral("TEXT"));
        add(QStringLiteral("labwork"), QStringLiteral("operators_ids"), QStringLiteral("TEXT"));
        return out;
    }();
    return all;
}

const QStringList* columnsOf(const QString& table) {
    static const QHash<QString, QStringList> all = [] {
        QHash<QString, QStringList> c;
        c.insert(QStringLiteral("users"),
                 {"id", "username", "email", "password", "role", "permissions", "doctor_id", "active",
                  "created_at", "updated_at"});
        c.insert(QStringLiteral("patients"),
                 {"id", "title", "birth", "gender", "phone", "email", "address", "tags", "notes", "teeth",
                  "medical_history", "allergies", "medications", "medical_alerts", "blood_pressure",
                  "emergency_contact", "requires_antibiotic", "pregnant", "smoker", "archived", "profile_image",
                  "created_at", "updated_at"});
        c.insert(QStringLiteral("doctors"),
                 {"id", "title", "email", "duty_days", "lock_to_user_ids", "locked", "archived", "created_at",
                  "updated_at"});
        c.insert(QStringLiteral("appointments"),
                 {"id", "patient_id", "operators_ids", "date", "time", "price", "paid", "notes", "prescriptions",
                  "pre_op_notes", "post_op_notes", "tooth_entries", "is_done", "imgs", "archived", "created_at",
                  "updated_at"});
        c.insert(QStringLiteral("labwork"),
                 {"id", "patient_id", "doctor_id", "date", "description", "delivered", "paid", "locked",
                  "archived", "created_at", "updated_at"});
        c.insert(QStringLiteral("expenses"),
                 {"id", "date", "amount", "description", "items", "locked", "archived", "created_at",
                  "updated_at"});
        c.insert(QStringLiteral("settings"), {"id", "key", "value", "created_at", "updated_at"});
        for (const auto& added : addedColumns()) c[added.table] << added.column;
        return c;
    }();
    auto it = all.constFind(table);
    return it == all.constEnd() ? nullptr : &it.value();
}

}  // namespace kalvo::db::schema

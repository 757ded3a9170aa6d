// The clinic database's schema: every fixed SQL text of creation and
// upgrade, and the fixed column list of each table. The tables and their
// columns come from the field tables (core/record_fields.h), which the
// record kinds declare; the upgrade steps of older versions are written
// out as they ran. Nothing here is ever built from outside input.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kalvo::db::schema {

inline constexpr int kVersion = 8;
inline const QString kFolderName = QStringLiteral("database");
inline const QString kFileName = QStringLiteral("kalvo_clinic.db");
inline const QString kMemoryPath = QStringLiteral(":memory:");

// CREATE TABLE users, patients, doctors, appointments, labwork, expenses,
// settings, then the eight CREATE INDEX, in this order.
const QStringList& createStatements();
// The eight indexes as "CREATE INDEX IF NOT EXISTS ...", in creation order.
const QStringList& indexIfMissingStatements();

// Upgrade steps 1 to 6: statements whose failure is ignored.
const QStringList& upgradeStepStatements(int fromVersionBelow);
// Upgrade step 7: the doctors table rebuilt with its rows.
const QStringList& rebuildDoctorsStatements();

// Columns kept beyond the version-8 tables, those the field tables mark as
// added at open (the expense and lab-order fields that would otherwise be
// lost on reload). Added at every open when missing.
struct AddedColumn {
    QString table;
    QString column;
    QString statement;  // the fixed ALTER TABLE ... ADD COLUMN text
};
const std::vector<AddedColumn>& addedColumns();

// Every column a row of `table` may hold (the added columns included);
// nullptr when `table` is not one of the seven tables.
const QStringList* columnsOf(const QString& table);

}  // namespace kalvo::db::schema

// The list routes' queries. Each names its columns through the kind's
// field table; those of patients and appointments give each row as its
// wire object already (every column under its key, in key order), so a
// reply is written straight from them.
#include "core/record_fields.h"
#include "services/lan/lan_wire.h"
#include "services/lan/lan_wire_maps.h"

namespace kalvo::lan {

namespace {

using fields::Wire;

QString columnOf(const fields::TableSpec& spec, Wire value) {
    const fields::ColumnSpec* c = spec.columnOf(value);
    if (!c || !c->name) qFatal("table %s has no column for a wire value", qPrintable(spec.name));
    return QLatin1String(c->name);
}

}  // namespace

QString userListQuery() {
    return QStringLiteral("SELECT id, username, email, role, permissions, doctor_id, active, "
                          "created_at, updated_at FROM users WHERE active = 1 "
                          "ORDER BY created_at DESC");
}

QString doctorListQuery() {
    const fields::TableSpec& doctors = maps::tableOf("doctors");
    return "SELECT * FROM " + doctors.name + " WHERE " + columnOf(doctors, Wire::archived) + " = 0 ORDER BY " +
           columnOf(doctors, Wire::updatedAt) + " DESC";
}

// "+archived" keeps SQLite off the archived index, which every row
// matches, so the date index orders the appointments without a sort.
// Patients have no index on their update stamp: the latest thousand are
// picked by rowid first, so the sort carries two numbers per row, not rows.
QString patientListQuery() {
    const fields::TableSpec& patients = maps::tableOf("patients");
    const QString archived = columnOf(patients, Wire::archived);
    const QString updated = columnOf(patients, Wire::updatedAt);
    return "SELECT " + maps::wireSelectList(patients) + " FROM " + patients.name + " WHERE rowid IN (SELECT rowid FROM " +
           patients.name + " WHERE +" + archived + " = 0 ORDER BY " + updated + " DESC LIMIT " +
           QString::number(kListLimit) + ") ORDER BY " + updated + " DESC";
}

QString appointmentListQuery() {
    const fields::TableSpec& appointments = maps::tableOf("appointments");
    return "SELECT " + maps::wireSelectList(appointments) + " FROM " + appointments.name + " WHERE +" +
           columnOf(appointments, Wire::archived) + " = 0 ORDER BY " + columnOf(appointments, Wire::date) +
           " DESC LIMIT " + QString::number(kListLimit);
}

}  // namespace kalvo::lan

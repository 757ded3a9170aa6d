/*
 * Finds field tables by name through one shared map of borrowed pointers, so a registered spec
 * must outlive its lookups.
 */
#include "core/record_fields.h"

#include <QHash>

#include "core/printed_form.h"

namespace kalvo::fields {

namespace {

// Built on first use, so tables registering during static initialization find it ready.
QHash<QString, const TableSpec*>& registered() {
    static QHash<QString, const TableSpec*> tables;
    return tables;
}

}  // namespace

const TableSpec* table(const QString& name) { return registered().value(name, nullptr); }

void registerTable(const TableSpec* spec) { registered().insert(spec->name, spec); }

void shown::Printed::write(double f, const char* key, LabelMap& out) { out.insert(QLatin1String(key), printNumber(f)); }

}  // namespace kalvo::fields

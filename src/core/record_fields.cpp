#include "core/record_fields.h"

#include <QHash>

namespace kalvo::fields {

namespace {

QHash<QString, const TableSpec*>& registered() {
    static QHash<QString, const TableSpec*> tables;
    return tables;
}

}  // namespace

const TableSpec* table(const QString& name) { return registered().value(name, nullptr); }

void registerTable(const TableSpec* spec) { registered().insert(spec->name, spec); }

}  // namespace kalvo::fields

// Texts of the data table, looked up in one place.
#pragma once

#include <QString>

namespace kalvo::dataTable {

// The text of a key in the interface language.
QString text(const QString& key);

}  // namespace kalvo::dataTable

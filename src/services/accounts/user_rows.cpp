/*
 * Looks up a column of a row as text, treating a row that is not an object like a missing column.
 */
#include "services/accounts/user_rows.h"

namespace kalvo::user_rows {

std::optional<QString> text(const db::Row& row, const char* column) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find(column);
    // Numbers are not converted: a column holding 5 gives none.
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString textOrEmpty(const db::Row& row, const char* column) { return text(row, column).value_or(QString()); }

}  // namespace kalvo::user_rows

// Reading the columns of a "users" row (texts may be null or absent).
#pragma once

#include <QString>
#include <optional>

#include "core/database/db_types.h"

namespace kalvo::user_rows {

// The text of a column; none when absent, null or not text.
std::optional<QString> text(const db::Row& row, const char* column);
// The text of a column, "" when it has none.
QString textOrEmpty(const db::Row& row, const char* column);

}  // namespace kalvo::user_rows

// The baseline of the store start-up benchmark: one plain sqlite3 loop over
// every row and column of a table, each value copied out as the stores'
// loads must at least do.
#pragma once

#include <QString>
#include <cstdint>

namespace kalvo::bench {

struct RawScan {
    std::int64_t rows = 0;
    std::int64_t bytes = 0;  // text and blob bytes copied
};

// Reads `table` of the database file ordered by "created_at DESC".
RawScan rawTableScan(const QString& databasePath, const QString& table);

}  // namespace kalvo::bench

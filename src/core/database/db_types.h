// The value types of the database layer.
//
// A row is an ordered map of column name to value. It is an
// nlohmann::ordered_json object, the same type the records read from and
// write to: a row loaded from a table goes straight into a record's
// fromJson, a record's row form goes straight into insertOrReplace, and
// integers, reals, texts and nulls stay apart (REAL 20.0 stays 20.0).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace kalvo::db {

using Value = nlohmann::ordered_json;
using Row = nlohmann::ordered_json;
using Rows = std::vector<Row>;
// Values bound to the "?" of a statement, in order. Flags bind as 1 and 0;
// lists and maps bind as their compact JSON text.
using Params = std::vector<Value>;

// What a statement that returns no rows did.
struct ExecResult {
    std::int64_t changes = 0;
    std::int64_t lastInsertRowId = 0;
};

// Where a table stands for the connection that reads it: two equal states
// mean nothing has been written to the table since, by this connection
// (`writes` counts its row changes there) or by any other (`dataVersion`
// moves at each of their commits), and the schema is the same. A reopened
// connection has a new `serial`, so nothing read before compares equal.
struct TableState {
    std::uint64_t serial = 0;
    std::int64_t dataVersion = 0;
    std::int64_t schemaVersion = 0;
    std::uint64_t writes = 0;
    bool operator==(const TableState&) const = default;
};

// One row change a connection made to a table: the table's count of row
// changes once it was made (see TableState::writes), the row's rowid and
// what was done to it. An insert that replaces a row with the same key
// removes the old row without a change of its own.
struct RowChange {
    enum class Kind : std::uint8_t { insert, update, remove };
    std::uint64_t write = 0;
    std::int64_t rowid = 0;
    Kind kind = Kind::insert;
    bool operator==(const RowChange&) const = default;
};

// What an insert does when a row with the same key or unique value exists.
enum class Conflict { fail, replace, ignore };

}  // namespace kalvo::db

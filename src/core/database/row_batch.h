// RowBatch: rows copied out of a statement as they stand, a run at a time.
// Numbers stay numbers and every text or blob goes into one buffer, so
// copying a row costs almost nothing on the database worker; the JSON rows
// are made later, on whichever thread works on the batch.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/db_types.h"

struct sqlite3_stmt;

namespace kalvo::db {

class RowBatch {
public:
    // The statement's column names, shared by every batch of one query.
    struct Columns {
        std::vector<std::string> names;
        bool unique = true;
        // The statement's first column is the rowid, kept apart from the
        // row (see rowid()).
        bool leadingRowid = false;
        // The place of a named column, -1 when there is none.
        int indexOf(const std::string& name) const;
    };
    static std::shared_ptr<const Columns> columnsOf(sqlite3_stmt* stmt, bool leadingRowid = false);

    explicit RowBatch(std::shared_ptr<const Columns> columns) : _columns(std::move(columns)) {}

    // Copies the statement's current row.
    void append(sqlite3_stmt* stmt);
    // Room for `rows` rows of numbers; texts grow as they come.
    void reserve(size_t rows) { _cells.reserve(rows * _columns->names.size()); }
    void clear() {
        _cells.clear();
        _bytes.clear();
        _rowids.clear();
        _rows = 0;
    }
    size_t size() const { return _rows; }
    bool empty() const { return _rows == 0; }
    // Row `i` as a map of column name to value; a repeated column name
    // keeps the last column's value.
    Row row(size_t i) const;
    // Appends row `i` as the compact JSON text that row(i).dump() gives,
    // without making the row; texts that are not UTF-8 have the bad bytes
    // replaced. The column names must be unique.
    void appendJson(size_t i, std::string& out) const;
    // The statement's current row made at once, the same way, for a reader
    // that takes one row at a time and has no use for the batch's copy.
    static Row currentRow(sqlite3_stmt* stmt, const Columns& columns);
    // With a leading rowid: the rowid of row `i`.
    std::int64_t rowid(size_t i) const { return _rowids[i]; }
    const Columns& columns() const { return *_columns; }

    // Where a value sorts among the values of one column, as SQLite sorts
    // them: nulls, then numbers by value, then texts, then blobs (texts and
    // blobs are not told apart among themselves).
    struct SortValue {
        int rank = 0;
        long double number = 0;
        auto operator<=>(const SortValue&) const = default;
    };
    SortValue sortValue(size_t i, int column) const;

    // The digest of row `i`'s stored values, each with its kind, in column
    // order (the rowid apart): rows that hold the same values give the same
    // digest, whatever their rowids.
    std::uint64_t digest(size_t i) const;
    // The text row `i` holds in a column; none when it holds something else.
    std::optional<std::string_view> text(size_t i, int column) const;

private:
    template <class ValueOf>
    static Row makeRow(const Columns& columns, ValueOf valueOf);

    enum class Kind : std::uint8_t { null, integer, real, text, blob };
    struct Cell {
        Kind kind = Kind::null;
        union {
            std::int64_t integer;
            double real;
            struct {
                std::uint64_t offset;
                std::uint64_t length;
            } bytes;
        };
    };
    Value value(const Cell& cell) const;

    std::shared_ptr<const Columns> _columns;
    std::vector<Cell> _cells;
    std::string _bytes;
    std::vector<std::int64_t> _rowids;
    size_t _rows = 0;
};

}  // namespace kalvo::db

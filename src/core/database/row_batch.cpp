/*
 * Copies rows out of a SQLite statement into flat storage and later turns them into JSON, sort
 * keys or digests. append() adds one fixed-size cell per column to a single array, row after row,
 * and puts text and blob bytes in one shared buffer that the cells point into by offset. Readers
 * find column c of row i at cell i * column count + c, so each row must add exactly as many cells
 * as there are names. currentRow() bypasses this storage and reads the statement directly, but
 * builds its row through the same makeRow().
 */
#include "core/database/row_batch.h"

#include "core/database/row_digest.h"

#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <cstdio>
#include <string_view>

namespace kalvo::db {

namespace {

// A JSON string as the JSON library writes it: plain ASCII is escaped here,
// any other text goes through the library itself.
void appendJsonString(std::string& out, std::string_view text) {
    // This scan ends before anything is written, so a text with a non-ASCII byte near its end is
    // still handed over whole and not half escaped already.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += Value(std::string(text)).dump(-1, ' ', false, Value::error_handler_t::replace);
            return;
        }
    }
    out += '"';
    // Runs that need no escape go in whole.
    size_t plain = 0;
    // `plain` marks the start of the run not yet written. For a"b the quote at 1 writes a, sets
    // `plain` to 2 and adds the escaped quote; the append after the loop then writes b.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        }
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

}  // namespace

// Gives the first match when a name is repeated, whereas row() keeps the value of the last.
int RowBatch::Columns::indexOf(const std::string& name) const {
    for (size_t c = 0; c < names.size(); ++c) {
        if (names[c] == name) return int(c);
    }
    return -1;
}

std::shared_ptr<const RowBatch::Columns> RowBatch::columnsOf(sqlite3_stmt* stmt, bool leadingRowid) {
    auto columns = std::make_shared<Columns>();
    columns->leadingRowid = leadingRowid;
    const int count = sqlite3_column_count(stmt);
    columns->names.reserve(size_t(count));
    // With a leading rowid the names start at statement column 1, so names[0] belongs to column 1
    // and append() has to shift by the same amount.
    for (int i = leadingRowid ? 1 : 0; i < count; ++i) {
        std::string name = sqlite3_column_name(stmt, i);
        // Once a name matches an earlier one the flag stays false: id, name, id is not unique.
        for (const auto& seen : columns->names) columns->unique = columns->unique && seen != name;
        columns->names.push_back(std::move(name));
    }
    return columns;
}

void RowBatch::append(sqlite3_stmt* stmt) {
    const int first = _columns->leadingRowid ? 1 : 0;
    if (first) _rowids.push_back(sqlite3_column_int64(stmt, 0));
    const int count = int(_columns->names.size()) + first;
    for (int i = first; i < count; ++i) {
        Cell cell;
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            cell.kind = Kind::integer;
            cell.integer = sqlite3_column_int64(stmt, i);
            break;
        case SQLITE_FLOAT:
            cell.kind = Kind::real;
            cell.real = sqlite3_column_double(stmt, i);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = sqlite3_column_type(stmt, i) == SQLITE_TEXT;
            // Asking for the bytes after the pointer gives the length of the
            // form just fetched.
            const char* data = text ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))
                                    : static_cast<const char*>(sqlite3_column_blob(stmt, i));
            const auto length = std::uint64_t(sqlite3_column_bytes(stmt, i));
            cell.kind = text ? Kind::text : Kind::blob;
            // An offset and not a pointer, since the buffer may move as it grows. With 10 bytes
            // already held, a text of 3 gets offset 10 and length 3.
            cell.bytes = {_bytes.size(), length};
            // SQLite gives a null pointer for an empty blob, so nothing is appended then; the cell
            // keeps its kind with length 0.
            if (length > 0) _bytes.append(data, length);
            break;
        }
        default:
            // The kind is already null; this only gives the union a value before the cell is
            // copied.
            cell.integer = 0;
            break;
        }
        _cells.push_back(cell);
    }
    ++_rows;
}

Value RowBatch::value(const Cell& cell) const {
    switch (cell.kind) {
    case Kind::integer: return Value(cell.integer);
    case Kind::real: return Value(cell.real);
    case Kind::text: return Value(std::string(_bytes, cell.bytes.offset, cell.bytes.length));
    case Kind::blob: {
        const auto* first = reinterpret_cast<const std::uint8_t*>(_bytes.data() + cell.bytes.offset);
        return Value::binary(std::vector<std::uint8_t>(first, first + cell.bytes.length));
    }
    case Kind::null: break;
    }
    return Value();
}

// Integers and reals share rank 1 and compare by number, so 2 sorts before 2.5, and a null sorts
// before -5 by its lower rank. Two texts always compare equal here, so a tie does not mean equal
// values. `column` must be a real place, not the -1 that indexOf() may give.
RowBatch::SortValue RowBatch::sortValue(size_t i, int column) const {
    const Cell& cell = _cells[i * _columns->names.size() + size_t(column)];
    switch (cell.kind) {
    case Kind::null: return {0, 0};
    case Kind::integer: return {1, static_cast<long double>(cell.integer)};
    case Kind::real: return {1, static_cast<long double>(cell.real)};
    case Kind::text: return {2, 0};
    case Kind::blob: return {3, 0};
    }
    return {};
}

std::uint64_t RowBatch::digest(size_t i) const {
    const size_t count = _columns->names.size();
    const Cell* cells = _cells.data() + i * count;
    Digest64 digest;
    for (size_t c = 0; c < count; ++c) {
        const Cell& cell = cells[c];
        // The kind goes in first, so that integer 0 and an empty text, which would both add a lone
        // zero word, feed different words.
        digest.add(std::uint64_t(cell.kind));
        switch (cell.kind) {
        case Kind::null: break;
        case Kind::integer: digest.add(std::uint64_t(cell.integer)); break;
        case Kind::real: {
            std::uint64_t bits;
            static_assert(sizeof bits == sizeof cell.real);
            // The real is digested by its exact bits, with no rounding or conversion to text.
            std::memcpy(&bits, &cell.real, sizeof bits);
            digest.add(bits);
            break;
        }
        case Kind::text:
        case Kind::blob: digest.addBytes(_bytes.data() + cell.bytes.offset, size_t(cell.bytes.length)); break;
        }
    }
    return digest.value();
}

// The view points into the batch's buffer, so it must not be used after a later append() or
// clear().
std::optional<std::string_view> RowBatch::text(size_t i, int column) const {
    const Cell& cell = _cells[i * _columns->names.size() + size_t(column)];
    if (cell.kind != Kind::text) return std::nullopt;
    return std::string_view(_bytes).substr(size_t(cell.bytes.offset), size_t(cell.bytes.length));
}

void RowBatch::appendJson(size_t i, std::string& out) const {
    const size_t count = _columns->names.size();
    const Cell* cells = _cells.data() + i * count;
    out += '{';
    for (size_t c = 0; c < count; ++c) {
        if (c > 0) out += ',';
        appendJsonString(out, _columns->names[c]);
        out += ':';
        const Cell& cell = cells[c];
        switch (cell.kind) {
        case Kind::null: out += "null"; break;
        case Kind::integer: {
            // The longest 64-bit integer takes 20 characters with its sign. to_chars writes no
            // terminator, so the end it returns bounds the append.
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
            out.append(digits, end);
            break;
        }
        case Kind::text:
            appendJsonString(out, std::string_view(_bytes).substr(cell.bytes.offset, cell.bytes.length));
            break;
        case Kind::real:
        // The library writes these two itself, so a real keeps the form row(i).dump() gives it,
        // such as 20.0 and not 20.
        case Kind::blob: out += value(cell).dump(); break;
        }
    }
    out += '}';
}

// Builds the row for both row() and currentRow(): valueOf(c) supplies the value of column c, from
// a cell or straight from the statement.
template <class ValueOf>
Row RowBatch::makeRow(const Columns& columns, ValueOf valueOf) {
    const size_t count = columns.names.size();
    Row row = Row::object();
    if (columns.unique) {
        // Names are distinct, so the map's key search can be skipped.
        auto& entries = row.get_ref<Row::object_t&>();
        entries.reserve(count);
        // The qualified name reaches the vector beneath the ordered map and appends without
        // looking for the key, which holds only while no name repeats.
        for (size_t c = 0; c < count; ++c) entries.Row::object_t::Container::emplace_back(columns.names[c], valueOf(c));
    } else {
        // Here a repeated name overwrites the earlier value but keeps its place: a=1, b=2, a=3
        // gives a=3, b=2.
        for (size_t c = 0; c < count; ++c) row[columns.names[c]] = valueOf(c);
    }
    return row;
}

Row RowBatch::row(size_t i) const {
    const Cell* cells = _cells.data() + i * _columns->names.size();
    return makeRow(*_columns, [this, cells](size_t c) { return value(cells[c]); });
}

// Name c is paired with statement column c without a shift, so this fits only columns made without
// a leading rowid. The values are copied, so the row outlives the statement's next step.
Row RowBatch::currentRow(sqlite3_stmt* stmt, const Columns& columns) {
    return makeRow(columns, [stmt](size_t c) -> Value {
        const int i = int(c);
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: return Value(std::int64_t(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return Value(std::string(text, size_t(sqlite3_column_bytes(stmt, i))));
        }
        case SQLITE_BLOB: {
            const auto* first = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
            return Value::binary(std::vector<std::uint8_t>(first, first + sqlite3_column_bytes(stmt, i)));
        }
        default: return Value();
        }
    });
}

}  // namespace kalvo::db

#include "core/database/row_batch.h"

#include <sqlite3.h>

namespace kalvo::db {

std::shared_ptr<const RowBatch::Columns> RowBatch::columnsOf(sqlite3_stmt* stmt) {
    auto columns = std::make_shared<Columns>();
    const int count = sqlite3_column_count(stmt);
    columns->names.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::string name = sqlite3_column_name(stmt, i);
        for (const auto& seen : columns->names) columns->unique = columns->unique && seen != name;
        columns->names.push_back(std::move(name));
    }
    return columns;
}

void RowBatch::append(sqlite3_stmt* stmt) {
    const int count = int(_columns->names.size());
    for (int i = 0; i < count; ++i) {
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
            cell.bytes = {_bytes.size(), length};
            if (length > 0) _bytes.append(data, length);
            break;
        }
        default:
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

Row RowBatch::row(size_t i) const {
    const size_t count = _columns->names.size();
    const Cell* cells = _cells.data() + i * count;
    Row row = Row::object();
    if (_columns->unique) {
        // Names are distinct, so the map's key search can be skipped.
        auto& entries = row.get_ref<Row::object_t&>();
        entries.reserve(count);
        for (size_t c = 0; c < count; ++c)
            entries.Row::object_t::Container::emplace_back(_columns->names[c], value(cells[c]));
    } else {
        for (size_t c = 0; c < count; ++c) row[_columns->names[c]] = value(cells[c]);
    }
    return row;
}

}  // namespace kalvo::db

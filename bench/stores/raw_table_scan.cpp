/*
 * Reads a whole table through the plain sqlite3 API and counts the rows and the text and blob
 * bytes it copied. Each call opens its own read-only connection, prepares one select, steps
 * through the rows and closes everything before returning. Failing to open or prepare throws
 * std::runtime_error with sqlite's message.
 */
#include "raw_table_scan.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kalvo::bench {

RawScan rawTableScan(const QString& databasePath, const QString& table) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // The message is copied into a string before the close, because sqlite owns that text and
        // frees it with the handle. A failed open can still leave a handle to close.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    // The table names are the benchmark's own fixed texts.
    const QByteArray sql = ("SELECT * FROM " + table + " ORDER BY created_at DESC").toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    RawScan scan;
    // One string per column, reused for each row, so a buffer that has grown is written again
    // without a new allocation.
    std::vector<std::string> texts;
    const int columns = sqlite3_column_count(stmt);
    texts.resize(size_t(columns));
    double numbers = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                numbers += double(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                numbers += sqlite3_column_double(stmt, c);
                break;
            case SQLITE_NULL:
                break;
            default: {
                // The text call must come before the byte count: it may convert the value, and the
                // count then gives the UTF-8 length.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                const int length = sqlite3_column_bytes(stmt, c);
                texts[size_t(c)].assign(text, size_t(length));
                scan.bytes += length;
            }
            }
        }
        ++scan.rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (numbers < 0) scan.bytes = -scan.bytes;  // keeps the sum alive
    return scan;
}

}  // namespace kalvo::bench

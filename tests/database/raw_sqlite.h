// Test-side access to a database file that goes around the worker: builds
// old-version fixtures with plain SQL and reads schema dumps and rows back.
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kalvo::test {

class RawSqlite {
public:
    explicit RawSqlite(const QString& path) {
        if (sqlite3_open(path.toUtf8().constData(), &_db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
    }
    ~RawSqlite() { sqlite3_close(_db); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Runs one or more statements; returns "" or the error message.
    QString exec(const QString& sql) {
        char* error = nullptr;
        if (sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK) return QString();
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        return message;
    }

    // Every row as "a|b|c" (NULL as "NULL").
    QStringList rows(const QString& sql) {
        QStringList out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(_db));
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                cells << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QStringLiteral("NULL"));
            }
            out << cells.join('|');
        }
        sqlite3_finalize(stmt);
        return out;
    }

    int userVersion() { return rows(QStringLiteral("PRAGMA user_version")).value(0).toInt(); }

    // sqlite_master, then PRAGMA table_info of every table, in name order.
    QStringList schemaDump() {
        QStringList dump;
        for (const auto& line :
             rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name")))
            dump << "master|" + line;
        for (const auto& table : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                     "ORDER BY name"))) {
            for (const auto& column : rows("PRAGMA table_info(" + table + ")"))
                dump << "column|" + table + "|" + column.section('|', 1);
        }
        return dump;
    }

    // "name|type|notnull|default|pk" of each column of a table, in order.
    QStringList columns(const QString& table) {
        QStringList out;
        for (const auto& column : rows("PRAGMA table_info(" + table + ")")) out << column.section('|', 1);
        return out;
    }

private:
    sqlite3* _db = nullptr;
};

}  // namespace kalvo::test

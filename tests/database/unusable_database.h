// Ways a clinic database file goes bad, for the tests of what opening,
// start-up and the stores make of it: a lock another program holds, a
// damaged page, a file that is no database, a file that may not be
// written, and a full disk.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <linux/capability.h>
#include <sys/syscall.h>

#include "core/database/db_worker.h"
#include "database/raw_sqlite.h"
#include "support/wait_pending.h"

namespace kalvo::test {

// Another connection holds the file: "exclusive" keeps every reader out
// (as a program rewriting it would), "write" only other writers.
class HeldLock {
public:
    enum class Kind { exclusive, write };
    HeldLock(const QString& path, Kind kind) : _raw(path) {
        _error = _raw.exec(kind == Kind::exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~HeldLock() { _raw.exec(QStringLiteral("ROLLBACK")); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // "" once the lock is held.
    const QString& error() const { return _error; }

private:
    RawSqlite _raw;
    QString _error;
};

// Overwrites the page that holds the start of `table` ("sqlite_master" for
// the schema itself, which keeps the file's header) with zeros.
inline bool damageTable(const QString& path, const QString& table) {
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        RawSqlite raw(path);
        pageSize = raw.rows(QStringLiteral("PRAGMA page_size")).value(0).toLongLong();
        page = table == QLatin1String("sqlite_master")
                   ? 1
                   : raw.rows("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").value(0).toLongLong();
    }
    if (page < 1 || pageSize < 512) return false;
    // Page 1 starts with the 100-byte file header.
    const qint64 start = (page - 1) * pageSize + (page == 1 ? 100 : 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(start)) return false;
    const QByteArray zeros(int((page * pageSize) - start), '\0');
    return file.write(zeros) == zeros.size();
}

inline bool writeNotADatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(QByteArray("Appointments for Monday, typed in a text editor.\n").repeated(200)) > 0;
}

// The file's mode bits only say "read-only" to an account that must obey
// them; root need not. While this lives, the test's thread and the
// database worker's give up root's right to pass over them (the right stays
// permitted and is taken back at the end), so a 0444 file is read-only to
// the program as it is to a clinic's user.
class ObeyFileModes {
public:
    ObeyFileModes() : _root(::geteuid() == 0) { setOverride(false); }
    ~ObeyFileModes() { setOverride(true); }
    ObeyFileModes(const ObeyFileModes&) = delete;
    ObeyFileModes& operator=(const ObeyFileModes&) = delete;

private:
    void setOverride(bool on) {
        if (!_root) return;
        changeThisThread(on);
        waitSettled(db::DbWorker::submit<void>([on](db::SqliteConnection&) { changeThisThread(on); }));
    }
    static void changeThisThread(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0) return;
        const __u32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective = on ? (data[0].effective | (bits & data[0].permitted)) : (data[0].effective & ~bits);
        ::syscall(SYS_capset, &header, data);
    }
    bool _root;
};

inline bool makeReadOnly(const QString& path) { return ::chmod(QFile::encodeName(path).constData(), 0444) == 0; }

// Every connection opened while this lives may grow its file to `pages`
// pages only, as if the disk were full (smaller limits stop at the file's
// size as it is).
class PageLimit {
public:
    explicit PageLimit(int pages) {
        limit() = pages;
        sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&PageLimit::apply));
    }
    ~PageLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(&PageLimit::apply)); }
    PageLimit(const PageLimit&) = delete;
    PageLimit& operator=(const PageLimit&) = delete;

private:
    static int& limit() {
        static int pages = 0;
        return pages;
    }
    static int apply(sqlite3* db, char**, const sqlite3_api_routines*) {
        const QByteArray sql = "PRAGMA max_page_count = " + QByteArray::number(limit());
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
};

}  // namespace kalvo::test

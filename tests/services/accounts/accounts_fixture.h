// A clinic of the tests: the documents and application-support folders in
// a temporary folder, the real database file there, the accounts service
// over it when a test asks for one, and helpers to put rows into "users",
// read them back and stand for a restart (boxes closed, database worker
// stopped).
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/box/box_store.h"
#include "core/box/files_dir.h"
#include "core/database/database_helper.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/password_digest.h"
#include "support/test_folders.h"
#include "support/test_lan_mode.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

namespace kalvo::test {

class AccountsFixture {
public:
    // The clinic in a new temporary folder, or in `folder` (one another run
    // made, which stays where it is).
    explicit AccountsFixture(const QString& folder = QString()) : _given(folder) {
        test::setDocumentsDir(path() + "/documents");
        test::setAppSupportDir(path() + "/support");
        test::setLanMode([] { return QStringLiteral("server"); });
    }
    ~AccountsFixture() {
        if (_auth) {
            await(_auth->writesDone());
            _auth.reset();
        }
        QVERIFY(runQueued());
        closeBoxes();
        db::DatabaseHelper::shutdown();
        test::setLanMode({});
        test::setDocumentsDir(QString());
        test::setAppSupportDir(QString());
    }
    AccountsFixture(const AccountsFixture&) = delete;
    AccountsFixture& operator=(const AccountsFixture&) = delete;

    enum class AuthReady { awaited, notAwaited };
    // The accounts service over this clinic, ready unless the test waits
    // for what stands on it instead. Its writes end before the clinic closes.
    std::shared_ptr<LocalAuthService> startAuth(AuthReady ready = AuthReady::awaited) {
        _auth = std::make_shared<LocalAuthService>();
        if (ready == AuthReady::awaited) await(_auth->ready());
        return _auth;
    }
    // Logs `username` in through the accounts service.
    bool logIn(const QString& username, const QString& password) {
        return await(_auth->authenticate(username, password));
    }
    // Whether these credentials would log in now, asked of an accounts
    // service of its own, so the one under test keeps its session.
    static bool logsIn(const QString& username, const QString& password) {
        LocalAuthService other;
        await(other.ready());
        return await(other.verifyCredentials(username, password));
    }

    // The boxes of the accounts services.
    static QStringList boxNames() {
        return {"local_auth", "offline-login", "offline-users", "offline_setup", "permissions"};
    }
    static void closeBoxes() {
        for (const auto& name : boxNames()) BoxStore::instance().close(name);
    }
    // The program ends: queued work runs, boxes close, the database closes.
    static void restart() {
        QVERIFY(runQueued());
        closeBoxes();
        db::DatabaseHelper::shutdown();
    }

    static db::Database database() {
        auto opened = db::DatabaseHelper::database();
        waitSettled(opened);
        return opened.value();
    }

    // One row of "users"; `permissions` none stores null.
    static void insertUser(const QString& id, const QString& username, const QString& password, const QString& role,
                           std::optional<QString> permissions = std::nullopt, int active = 1,
                           std::optional<QString> email = std::nullopt,
                           std::optional<QString> doctorId = std::nullopt, qint64 createdAt = 1000) {
        db::Row row = db::Row::object();
        row["id"] = id.toStdString();
        row["username"] = username.toStdString();
        row["email"] = email ? db::Row(email->toStdString()) : db::Row(nullptr);
        row["password"] = hashPassword(password).toStdString();
        row["role"] = role.toStdString();
        row["permissions"] = permissions ? db::Row(permissions->toStdString()) : db::Row(nullptr);
        row["doctor_id"] = doctorId ? db::Row(doctorId->toStdString()) : db::Row(nullptr);
        row["active"] = active;
        row["created_at"] = createdAt;
        row["updated_at"] = createdAt;
        auto done = database().insert("users", row);
        QVERIFY(waitSettled(done));
        QCOMPARE(settledError(done), QString());
    }

    static db::Rows query(const QString& sql, const db::Params& params = {}) {
        auto rows = database().query(sql, params);
        if (!waitSettled(rows) || rows.hasError()) return {};
        return rows.value();
    }

    // One column of the row with this id, as text ("NULL" for null).
    static QString column(const QString& id, const char* name) {
        const auto rows = query(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id.toStdString()});
        if (rows.empty()) return QStringLiteral("<no row>");
        const auto& value = rows.front().at(name);
        if (value.is_null()) return QStringLiteral("NULL");
        if (value.is_string()) return QString::fromStdString(value.get<std::string>());
        return QString::fromStdString(value.dump());
    }

    // The stored text of a box entry, "" when absent.
    static QString boxEntry(const QString& name) {
        auto box = openBoxInFilesDir(name);
        if (!waitSettled(box) || box.hasError()) return QStringLiteral("<no box>");
        return box.value()->get(name).value_or(QString());
    }

    // The settled value of a Pending, waiting for it.
    template <class T>
    static T await(const Pending<T>& pending) {
        if (!waitSettled(pending, 10000)) qFatal("a result did not settle");
        if (pending.hasError()) qFatal("a result failed: %s", qPrintable(settledError(pending)));
        return pending.value();
    }
    static void await(const Pending<void>& pending) {
        if (!waitSettled(pending, 10000)) qFatal("a result did not settle");
        if (pending.hasError()) qFatal("a result failed: %s", qPrintable(settledError(pending)));
    }

    QString path() const { return _given.isEmpty() ? _dir.path() : _given; }

private:
    QString _given;
    QTemporaryDir _dir;
    std::shared_ptr<LocalAuthService> _auth;
};

}  // namespace kalvo::test

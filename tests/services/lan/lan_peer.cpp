// A Doctor PC for the LAN tests, in a process of its own: the real LAN host
// on a free loopback port over a real database file in the folder given as
// its one argument, with the receptionist user "rita" (password "pw"), a
// doctor, two patients and an appointment. It prints "=> ready <port>" once
// it answers, then takes commands on its standard input, one per line, and
// answers each with one line starting with "=> ":
//   patient <id> <name>   stores that patient as this computer's own edit
//   allergies <id> <text> changes only that patient's allergies, as an edit here
//   get <table> <id>      prints the row as JSON, or "none"
//   hold <ms>             another program holds the database file for that
//                         long, past the host's busy time-out (kept short here)
//   quit                  ends the program
// Beacons go to the loopback discard port; nothing leaves the computer.
#include <sqlite3.h>

#include <QTimer>
#include <QStandardPaths>
#include <cstdio>

#include "core/database/database_helper.h"
#include "core/database/sqlite_connection.h"
#include "core/delivering_application.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/password_digest.h"
#include "services/core_seams.h"
#include "services/lan/lan_host_service.h"
#include "support/stdin_commands.h"
#include "support/test_folders.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// Every line for the test starts with "=> "; the console's own lines do not.
void say(const QByteArray& line) {
    std::fputs(("=> " + line + '\n').constData(), stdout);
    std::fflush(stdout);
}

db::Database openDatabase() {
    auto pending = db::DatabaseHelper::database();
    while (!pending.isSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (pending.hasError()) {
        say("error " + errorText(pending.error()).toUtf8());
        std::exit(2);
    }
    return pending.value();
}

template <class T>
void await(const Pending<T>& pending) {
    while (!pending.isSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (pending.hasError()) {
        say("error " + errorText(pending.error()).toUtf8());
        std::exit(2);
    }
}

db::Row patientRow(const QString& id, const QString& name, qint64 at) {
    db::Row row = db::Row::object();
    row["id"] = id.toStdString();
    row["title"] = name.toStdString();
    row["birth"] = 1980;
    row["gender"] = 1;
    row["teeth"] = R"({"11":"crown"})";
    row["tags"] = "[]";
    row["archived"] = 0;
    row["created_at"] = at;
    row["updated_at"] = at;
    return row;
}

void seed(const db::Database& database) {
    const qint64 now = clock::nowMs();
    db::Row user = db::Row::object();
    user["id"] = "rita";
    user["username"] = "rita";
    user["email"] = "rita@clinic.test";
    user["password"] = hashPassword(QStringLiteral("pw")).toStdString();
    user["role"] = "secretary";
    user["permissions"] = nullptr;
    user["doctor_id"] = nullptr;
    user["active"] = 1;
    user["created_at"] = now;
    user["updated_at"] = now;
    await(database.insertOrReplace("users", user));
    db::Row doctor = db::Row::object();
    doctor["id"] = "doc1";
    doctor["title"] = "Dr. Amal";
    doctor["email"] = "amal@clinic.test";
    doctor["duty_days"] = R"(["monday"])";
    doctor["lock_to_user_ids"] = "[]";
    doctor["archived"] = 0;
    doctor["created_at"] = now;
    doctor["updated_at"] = now;
    await(database.insertOrReplace("doctors", doctor));
    await(database.insertOrReplace("patients", patientRow("p1", "Maya", now)));
    await(database.insertOrReplace("patients", patientRow("p2", "Omar", now)));
    db::Row visit = db::Row::object();
    visit["id"] = "a1";
    visit["patient_id"] = "p1";
    visit["operators_ids"] = R"(["doc1"])";
    visit["date"] = now + 86400000;
    visit["time"] = "10:00";
    visit["prescriptions"] = "[]";
    visit["imgs"] = "[]";
    visit["tooth_entries"] = "[]";
    visit["is_done"] = 0;
    visit["archived"] = 0;
    visit["created_at"] = now;
    visit["updated_at"] = now;
    await(database.insertOrReplace("appointments", visit));
}

}  // namespace

int main(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    if (argc < 2) {
        say("usage: lan_peer <folder>");
        return 1;
    }
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    test::setDocumentsDir(folder + QStringLiteral("/documents"));
    test::setAppSupportDir(folder + QStringLiteral("/support"));
    installCoreSeams();
    // A database another program holds answers "busy" soon.
    db::SqliteConnection::setBusyTimeout(std::chrono::milliseconds(300));

    const db::Database database = openDatabase();
    seed(database);

    LocalSettings settings;
    await(settings.ready());
    LocalAuthService auth;
    await(auth.ready());
    LanEndpoints endpoints{QHostAddress(QHostAddress::LocalHost), 0, QHostAddress(QHostAddress::LocalHost), 9};
    LanHostService host(settings, auth, endpoints);
    await(host.initialize());
    while (!host.isRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    say("ready " + QByteArray::number(host.serverPort()));

    auto handle = [&](const QString& line) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("quit")) {
            app.quit();
        } else if (words.value(0) == QLatin1String("patient") && words.size() >= 3) {
            const QString name = words.mid(2).join(QLatin1Char(' '));
            database.insertOrReplace("patients", patientRow(words[1], name, clock::nowMs()))
                .subscribe([] { say("ok"); }, [](std::exception_ptr e) { say("error " + errorText(e).toUtf8()); });
        } else if (words.value(0) == QLatin1String("allergies") && words.size() >= 3) {
            database
                .execute(QStringLiteral("UPDATE patients SET allergies = ?, updated_at = ? WHERE id = ?"),
                         {words.mid(2).join(QLatin1Char(' ')).toStdString(), clock::nowMs(), words[1].toStdString()})
                .discardValue()
                .subscribe([] { say("ok"); },
                           [](std::exception_ptr e) { say("error " + errorText(e).toUtf8()); });
        } else if (words.value(0) == QLatin1String("hold") && words.size() == 2) {
            sqlite3* other = nullptr;
            if (sqlite3_open(db::DatabaseHelper::getDbFilePath().toUtf8().constData(), &other) != SQLITE_OK ||
                sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_close(other);
                say("error the database could not be held");
                return;
            }
            QTimer::singleShot(words[1].toInt(), &app, [other] {
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(other);
            });
            say("ok");
        } else if (words.value(0) == QLatin1String("get") && words.size() == 3) {
            const QString table = words[1];
            if (table != QLatin1String("patients") && table != QLatin1String("appointments")) {
                say("none");
                return;
            }
            database.query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {words[2].toStdString()})
                .subscribe([](const db::Rows& rows) { say(rows.empty() ? "none" : QByteArray::fromStdString(rows.front().dump())); },
                           [](std::exception_ptr e) { say("error " + errorText(e).toUtf8()); });
        } else {
            say("unknown " + line.toUtf8());
        }
    };
    test::StdinCommands commands(handle);
    if (!commands.listen()) return 3;
    const int status = app.exec();
    db::DatabaseHelper::shutdown();
    return status;
}

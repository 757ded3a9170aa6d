// The Doctor PC's LAN host over real sockets on 127.0.0.1 and a real
// temporary database, driven by a client of our own: every route's status
// and body, tokens and their revocation, permissions, checked input, the
// WebSocket and its change notices (and its closing once its user may no
// longer use it), stalled connections, a database another program holds
// (503, to be sent again), the beacon sent to a loopback port, and start
// and stop by this computer's settings.
#include "services/lan/lan_host_service.h"
#include "services/lan/lan_tokens.h"

#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QWebSocket>

#include "core/database/database_helper.h"
#include "core/database/db_worker.h"
#include "database/unusable_database.h"
#include "core/json_readers.h"
#include "features/appointments/appointment.h"
#include "features/patients/patient.h"
#include "core/settings/local_settings.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/password_digest.h"
#include "database/unusable_database.h"
#include "services/backups/local_backup_service.h"
#include "services/lan/lan_host_fixture.h"
#include "support/held_stop_point.h"
#include "support/log_capture.h"
#include "support/wait_pending.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/test_main.h"
#include "support/test_timers.h"
#include "utils/timers.h"

using namespace kalvo;
using test::AccountsFixture;
using lan::Json;

namespace {

// What call() brings back. The status is 0 when no HTTP answer came. json() does not throw on a
// broken body: it gives a discarded value, in which contains() finds no key.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
};

// Given to "ned". One permission is off and its neighbour on, so the same token must get 403 for
// patients and 200 for appointments.
const char* const kNoPatients =
    R"({"patients":false,"appointments":true,"doctors":false,"labwork":false,"expenses":false,"reports":false,"settings":false,"users":false})";

}  // namespace

// Each test gets a fresh clinic database, three users and a running host from init(). Requests go
// in over real sockets, through call() for ordinary ones and raw() where bytes, headers or timing
// matter, and the outcome is then read straight from the database, past the host.
class TestLanHost : public QObject, protected test::LanHostFixture {
    Q_OBJECT
private:
    // Bound to a loopback port of its own, which newHost() gives the host as the place to send
    // beacons to. It therefore has to be bound before the host is made.
    std::unique_ptr<QUdpSocket> _beacons;
    QNetworkAccessManager* _http = nullptr;

    void newHost() { startHost(_beacons->localPort(), HostStart::bySettings); }
    // The port is asked for anew with each request, since some tests stop the host and start it
    // again.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_host->serverPort()); }

    Answer call(const QByteArray& method, const QString& path, const QByteArray& body = QByteArray(),
                const QString& token = QString()) {
        QNetworkRequest request(QUrl(base() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json; charset=utf-8");
        if (!token.isEmpty()) request.setRawHeader("authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = _http->sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The reply's finish is delivered by the event loop, which runs inside wait(). After 10 s
        // without it the test is not ended here: a warning names the path, and the status of 0
        // fails the caller's comparison.
        if (!reply->isFinished() && !finished.wait(10000)) qWarning("no answer for %s", qPrintable(path));
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                      reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
        reply->deleteLater();
        return answer;
    }
    // Gives an empty string when the log-in is refused. The test slot logIn() further down shares
    // the name and takes no arguments.
    QString logIn(const QString& username, const QString& password) {
        const Answer answer =
            call("POST", "/auth/login", QByteArray::fromStdString(lan::encodeLoginRequest(username, password).dump()));
        if (answer.status != 200) return QString();
        return qtext(answer.json()["token"]);
    }
    // Sends raw bytes and reads what comes back until the peer closes or
    // `until` is in the answer.
    QByteArray raw(const QByteArray& bytes, const QByteArray& until = "\r\n\r\n") {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, _host->serverPort());
        // followsTheSettings() compares with this very text to see that nothing listens any more.
        if (!socket.waitForConnected(5000)) return "<no connection>";
        socket.write(bytes);
        // Reading stops at `until`, at a closed connection or after 5 s, and what has come by then
        // is returned. The default ends after the headers; callers that need a JSON body pass "}".
        QByteArray got;
        (void)QTest::qWaitFor([&] {
            got += socket.readAll();
            return got.contains(until) || socket.state() != QAbstractSocket::ConnectedState;
        }, 5000);
        return got;
    }
    static QByteArray statusLine(const QByteArray& response) { return response.left(response.indexOf("\r\n")); }

    // Writes straight to the database, as the doctor's own program would, so no request and no
    // change notice is involved. The creation time is always 5, which later checks of created_at
    // rely on; the update time is the caller's.
    void insertPatient(const QString& id, qint64 updatedAt, const QString& teeth = "{}") {
        db::Row row = Json::parse(R"({"title":"P","birth":1990,"gender":0,"archived":0,"created_at":5})");
        row["id"] = id.toStdString();
        row["teeth"] = teeth.toStdString();
        row["updated_at"] = updatedAt;
        AccountsFixture::await(AccountsFixture::database().insert("patients", row).discardValue());
    }
    // The patient has to be there already when a test posts for it; here the row is just written.
    // It is created at 5 and updated at 6.
    void insertAppointment(const QString& id, const QString& patientId) {
        db::Row row = Json::parse(R"({"date":1900000000000,"time":"10:00","price":20,"paid":0,"is_done":0,
            "operators_ids":"[]","prescriptions":"[]","imgs":"[]","tooth_entries":"[]","archived":0,
            "created_at":5,"updated_at":6})");
        row["id"] = id.toStdString();
        row["patient_id"] = patientId.toStdString();
        AccountsFixture::await(AccountsFixture::database().insert("appointments", row).discardValue());
    }
    // The record as the list reply gives it.
    Json listed(const QString& path, const char* key, const QString& id, const QString& token) {
        // A record that is not in the list gives a null value, which callers tell apart with
        // is_object().
        const Json reply = call("GET", path, {}, token).json();
        for (const auto& element : reply[key]) {
            if (element["id"] == Json(id.toStdString())) return element;
        }
        return Json();
    }
    // -1 stands for no result at all, so it cannot be taken for an empty table.
    int count(const QString& table) {
        const auto rows = AccountsFixture::query("SELECT COUNT(*) AS n FROM " + table);
        return rows.empty() ? -1 : rows.front()["n"].get<int>();
    }

private slots:
    void init() {
        openClinic();
        _beacons = std::make_unique<QUdpSocket>();
        // Port 0 lets the system pick a free port, so runs side by side do not meet on one.
        QVERIFY(_beacons->bind(QHostAddress::LocalHost, 0));
        _http = new QNetworkAccessManager(this);
        // "sam" has no permissions set and may do what these tests ask of him, "ned" may not see
        // patients, and "old" is stored with active 0, so he has a right password and still no
        // log-in.
        AccountsFixture::insertUser("u1", "sam", "pw1", "secretary");
        AccountsFixture::insertUser("u2", "ned", "pw2", "secretary", QString(kNoPatients));
        AccountsFixture::insertUser("u3", "old", "pw3", "doctor", std::nullopt, 0);
        newHost();
    }
    void cleanup() {
        // The host is stopped while the database and the beacon socket it uses are still there.
        stopHost();
        delete _http;
        _beacons.reset();
        closeClinic();
    }

    void routes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("who");  // "", "sam" (may), "ned" (no patients), "other" (foreign token)
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Three forms: a text beginning with "{" is the whole body, another text is a key the body
        // must have, and an empty one means an empty body.
        QTest::addColumn<QString>("reply");  // the whole body, or a key it has
        QTest::newRow("health, no token") << QByteArray("GET") << "/health" << "" << QByteArray() << 200
                                          << R"({"status":"ok","mode":"server","isAdmin":false,"clients":0})";
        // /health looks at neither method nor token, so even DELETE is answered with 200.
        QTest::newRow("health, any method") << QByteArray("DELETE") << "/health" << "" << QByteArray() << 200 << "status";
        QTest::newRow("users, no token") << QByteArray("GET") << "/users/sync" << "" << QByteArray() << 401
                                         << R"({"error":"Unauthorized"})";
        // This token has the 15 characters of a real one, so it is refused because it was not
        // issued and not for its shape.
        QTest::newRow("users, foreign token") << QByteArray("GET") << "/users/sync" << "other" << QByteArray() << 401
                                              << R"({"error":"Unauthorized"})";
        QTest::newRow("users") << QByteArray("GET") << "/users/sync" << "sam" << QByteArray() << 200 << "users";
        QTest::newRow("doctors") << QByteArray("GET") << "/doctors/sync" << "sam" << QByteArray() << 200
                                 << R"({"doctors":[]})";
        QTest::newRow("patients") << QByteArray("GET") << "/patients/basic" << "sam" << QByteArray() << 200
                                  << R"({"patients":[]})";
        QTest::newRow("appointments") << QByteArray("GET") << "/appointments/basic" << "sam" << QByteArray() << 200
                                      << R"({"appointments":[]})";
        QTest::newRow("patients without permission") << QByteArray("GET") << "/patients/basic" << "ned" << QByteArray()
                                                     << 403 << R"({"error":"Forbidden"})";
        QTest::newRow("appointments with permission") << QByteArray("GET") << "/appointments/basic" << "ned"
                                                      << QByteArray() << 200 << "appointments";
        // The path exists but takes GET alone; the wrong method gives 404, just like an unknown
        // path.
        QTest::newRow("POST doctors") << QByteArray("POST") << "/doctors/sync" << "sam" << QByteArray("{}") << 404
                                      << R"({"error":"Not Found"})";
        QTest::newRow("GET login") << QByteArray("GET") << "/auth/login" << "" << QByteArray() << 404
                                   << R"({"error":"Not Found"})";
        QTest::newRow("trailing slash") << QByteArray("GET") << "/patients/basic/" << "sam" << QByteArray() << 404
                                        << R"({"error":"Not Found"})";
        QTest::newRow("unknown path") << QByteArray("GET") << "/nothing" << "" << QByteArray() << 404
                                      << R"({"error":"Not Found"})";
        // Two blanks count as no body. For a patient the test asks just that some error is named,
        // while the empty appointment below must name the missing patientId.
        QTest::newRow("empty patient POST") << QByteArray("POST") << "/patients/basic" << "sam" << QByteArray("  ")
                                            << 400 << "error";
        QTest::newRow("empty appointment POST") << QByteArray("POST") << "/appointments/basic" << "sam"
                                                << QByteArray("") << 400 << R"({"error":"patientId is required"})";
        QTest::newRow("array body") << QByteArray("POST") << "/patients/basic" << "sam" << QByteArray("[1]") << 400
                                    << R"({"error":"Invalid JSON payload"})";
        QTest::newRow("not json") << QByteArray("POST") << "/patients/basic" << "sam" << QByteArray("{oops") << 400
                                  << R"({"error":"The request body is not JSON"})";
        QTest::newRow("wrong type") << QByteArray("POST") << "/patients/basic" << "sam"
                                    << QByteArray(R"({"birth":"1990"})") << 400
                                    << "{\"error\":\"\\\"birth\\\" must be a whole number\"}";
        // The id is refused for its form before anything is stored: a path such as "../x" is no
        // plain name.
        QTest::newRow("id climbs out") << QByteArray("POST") << "/patients/basic" << "sam"
                                       << QByteArray(R"({"id":"../x","birth":1990})") << 400
                                       << "{\"error\":\"\\\"id\\\" must be a plain name\"}";
        QTest::newRow("POST without permission") << QByteArray("POST") << "/patients/basic" << "ned"
                                                 << QByteArray(R"({"birth":1990})") << 403 << R"({"error":"Forbidden"})";
        // The token is checked first: with it a GET that asks for no upgrade gets 400 and an empty
        // body, without it the answer is the usual 401.
        QTest::newRow("plain GET of /ws") << QByteArray("GET") << "/ws" << "sam" << QByteArray() << 400 << "";
        QTest::newRow("/ws without token") << QByteArray("GET") << "/ws" << "" << QByteArray() << 401
                                           << R"({"error":"Unauthorized"})";
    }
    void routes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(QByteArray, body);
        QString token;
        if (who == "sam") token = logIn("sam", "pw1");
        if (who == "ned") token = logIn("ned", "pw2");
        if (who == "other") token = "abcdefghijklmno";
        // logIn() gives an empty string on failure, so a broken log-in stops the test here and
        // does not show up later as an unexpected 401.
        if (who == "sam" || who == "ned") QCOMPARE(token.size(), 15);
        const Answer answer = call(method, path, body, token);
        QTEST(answer.status, "status");
        QFETCH(QString, reply);
        // The 400 for a plain GET of /ws has an empty body, so the type is checked for the other
        // statuses only.
        if (answer.status != 400) QCOMPARE(answer.contentType, QByteArray("application/json; charset=utf-8"));
        if (reply.startsWith('{')) QCOMPARE(QString::fromUtf8(answer.body), reply);
        else if (!reply.isEmpty()) QVERIFY2(answer.json().contains(reply.toStdString()), answer.body.constData());
        else QCOMPARE(answer.body, QByteArray());
        // Refused input writes nothing.
        QCOMPARE(count("patients"), 0);
        QCOMPARE(count("appointments"), 0);
        // The host goes on answering.
        QCOMPARE(call("GET", "/health").status, 200);
    }

    void logIn() {
        const Answer wrong = call("POST", "/auth/login", R"({"username":"sam","password":"nope"})");
        QCOMPARE(wrong.status, 401);
        QCOMPARE(wrong.body, QByteArray(R"({"error":"Invalid credentials"})"));
        // The password is right, but the user is not active, and that is answered with the same
        // 401 as a wrong password.
        QCOMPARE(call("POST", "/auth/login", R"({"username":"old","password":"pw3"})").status, 401);
        const Answer good = call("POST", "/auth/login", R"({"username":"sam","password":"pw1"})");
        QCOMPARE(good.status, 200);
        const Json reply = good.json();
        QCOMPARE(reply["user"].dump(), std::string(R"({"id":"u1","username":"sam","role":"secretary","permissions":null})"));
        const Json users = call("GET", "/users/sync", {}, qtext(reply["token"])).json()["users"];
        // Three users are stored and two are sent: "old" is inactive and left out. Neither the
        // password nor the active flag may leave the host with the others.
        QCOMPARE(int(users.size()), 2);
        for (const auto& user : users) {
            QVERIFY(!user.contains("password"));
            QVERIFY(!user.contains("active"));
        }
    }

    void tokensOutliveRestartButNotTheirUser() {
        const QString token = logIn("sam", "pw1");
        QCOMPARE(call("GET", "/patients/basic", {}, token).status, 200);
        // The application restarts: a new host reads the tokens it issued.
        AccountsFixture::await(_host->stopHost());
        // The box is closed after the host that used it is gone and before the next one is made.
        // The new host then has to read the tokens from what was stored, as after a real restart,
        // and not from a box still open in memory.
        _host.reset();
        BoxStore::instance().close(LanTokens::kBoxName);
        newHost();
        QCOMPARE(call("GET", "/patients/basic", {}, token).status, 200);
        // A new password revokes it.
        AccountsFixture::await(AccountsFixture::database()
                                   .execute("UPDATE users SET password = ? WHERE id = 'u1'",
                                            {hashPassword("pw9").toStdString()})
                                   .discardValue());
        // The same token was good a moment ago. The change was made directly in the database, so
        // the host must hold the token against the user's present password and not just against
        // its own list.
        QCOMPARE(call("GET", "/patients/basic", {}, token).status, 401);
        // Deleting the user revokes the token of its new log-in.
        const QString again = logIn("sam", "pw9");
        QCOMPARE(call("GET", "/patients/basic", {}, again).status, 200);
        // The row stays in the table and only its active flag goes to 0; that is enough to revoke
        // the token.
        AccountsFixture::await(
            AccountsFixture::database().execute("UPDATE users SET active = 0 WHERE id = 'u1'").discardValue());
        const Answer refused = call("GET", "/patients/basic", {}, again);
        QCOMPARE(refused.status, 401);
        QCOMPARE(refused.body, QByteArray(R"({"error":"Unauthorized"})"));
    }

    void postedPatientKeepsTeethAndCreation() {
        insertPatient("p1", 10, R"({"11":"note"})");
        const QString token = logIn("sam", "pw1");
        const Answer answer = call("POST", "/patients/basic",
                                   R"({"id":" p1 ","name":"New","birth":1980,"gender":1,"tags":["a"],"createdAt":99})", token);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QByteArray(R"({"id":"p1"})"));
        const auto rows = AccountsFixture::query("SELECT * FROM patients WHERE id = 'p1'");
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0]["title"], Json("New"));
        // The post said nothing of the teeth, so the stored note stays, and for a record that
        // exists the posted createdAt of 99 does not replace the 5. The new patient below does
        // keep its posted 77.
        QCOMPARE(rows[0]["teeth"], Json(R"({"11":"note"})"));
        QCOMPARE(rows[0]["created_at"], Json(5));
        // A list is stored as its JSON text, so the column holds the string ["a"] and not an
        // array.
        QCOMPARE(rows[0]["tags"], Json(R"(["a"])"));
        QVERIFY(rows[0]["updated_at"].get<qint64>() > 10);
        const Answer fresh = call("POST", "/patients/basic", R"({"name":"B","birth":2000,"gender":0,"createdAt":77})", token);
        QCOMPARE(fresh.status, 200);
        const QString id = qtext(fresh.json()["id"]);
        // A post without an id gets one made by the host, 15 characters long.
        QCOMPARE(id.size(), 15);
        QCOMPARE(AccountsFixture::query("SELECT created_at FROM patients WHERE id = ?", {id.toStdString()})[0]["created_at"],
                 Json(77));
        // An appointment for the patient, then the list with both.
        QCOMPARE(call("POST", "/appointments/basic", R"({"patientId":"p1","date":123,"isDone":true})", token).status,
                 200);
        const Json list = call("GET", "/appointments/basic", {}, token).json()["appointments"];
        QCOMPARE(int(list.size()), 1);
        // The posted true comes back as 1, and the time, which was not posted, as "09:00".
        QCOMPARE(list[0]["isDone"], Json(1));
        QCOMPARE(list[0]["time"], Json("09:00"));
        QCOMPARE(int(call("GET", "/patients/basic", {}, token).json()["patients"].size()), 2);
    }

    // The receptionist edits the record as she last received it; meanwhile
    // the doctor changed another field on this computer. With the base both
    // changes stay; without one the forward is a whole-record write.
    void forwardWritesOnlyWhatItChanged_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("doctorColumn");
        QTest::addColumn<QString>("doctorValue");  // JSON
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // JSON, as posted
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");  // JSON, as stored
        QTest::addColumn<bool>("withBase");
        QTest::addColumn<bool>("doctorKept");
        // Traced: the forward's base and body differ in phone alone, so phone becomes "555" and
        // the "penicillin" written meanwhile is left alone.
        QTest::newRow("allergy there, phone here") << "patients" << "allergies" << R"("penicillin")" << "phone"
                                                   << R"("555")" << "phone" << R"("555")" << true << true;
        QTest::newRow("phone there, allergy here") << "patients" << "phone" << R"("777")" << "allergies"
                                                   << R"("latex")" << "allergies" << R"("latex")" << true << true;
        // The stored column is text, so the expected value is a JSON string whose content is
        // itself JSON: parsed once, it gives the text ["vip"].
        QTest::newRow("notes there, tags here") << "patients" << "notes" << R"("call first")" << "tags"
                                                << R"(["vip"])" << "tags" << "\"[\\\"vip\\\"]\"" << true << true;
        QTest::newRow("birth there, gender here") << "patients" << "birth" << "1975" << "gender" << "1"
                                                  << "gender" << "1" << true << true;
        QTest::newRow("archived there, name here") << "patients" << "archived" << "1" << "name" << R"("Renamed")"
                                                   << "title" << R"("Renamed")" << true << true;
        // Both changed the phone. The forward's "222" replaces the doctor's "111", base or not, so
        // doctorKept is false here.
        QTest::newRow("same field: the forward wins") << "patients" << "phone" << R"("111")" << "phone"
                                                      << R"("222")" << "phone" << R"("222")" << true << false;
        // Without a base the host cannot tell which field was edited. The body still carries the
        // allergies as they were listed before the doctor's change, and they overwrite
        // "penicillin".
        QTest::newRow("no base: whole write") << "patients" << "allergies" << R"("penicillin")" << "phone"
                                              << R"("555")" << "phone" << R"("555")" << false << false;
        QTest::newRow("price there, notes here") << "appointments" << "price" << "90" << "postOpNotes"
                                                 << R"("healed")" << "post_op_notes" << R"("healed")" << true << true;
        QTest::newRow("done there, operators here") << "appointments" << "is_done" << "1" << "operatorIds"
                                                    << R"(["d1"])" << "operators_ids" << "\"[\\\"d1\\\"]\"" << true
                                                    << true;
        QTest::newRow("appointment without base") << "appointments" << "price" << "90" << "postOpNotes"
                                                  << R"("healed")" << "post_op_notes" << R"("healed")" << false
                                                  << false;
    }
    void forwardWritesOnlyWhatItChanged() {
        QFETCH(QString, table);
        QFETCH(QString, doctorColumn);
        QFETCH(QString, doctorValue);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(bool, withBase);
        QFETCH(bool, doctorKept);
        const bool patient = table == "patients";
        insertPatient("p1", 10, R"({"11":"note"})");
        if (!patient) insertAppointment("a1", "p1");
        const QString id = patient ? "p1" : "a1";
        const QString path = patient ? "/patients/basic" : "/appointments/basic";
        const QString token = logIn("sam", "pw1");
        // Read before the doctor's edit below, so it is what the receptionist PC last received. In
        // the other order the base would already hold the doctor's value and the test would show
        // nothing.
        const Json base = listed(path, patient ? "patients" : "appointments", id, token);
        QVERIFY(base.is_object());

        // The doctor's own edit, on this computer.
        AccountsFixture::await(AccountsFixture::database()
                                   .execute("UPDATE " + table + " SET " + doctorColumn + " = ?, updated_at = 50 "
                                            "WHERE id = ?",
                                            {Json::parse(doctorValue.toStdString()), id.toStdString()})
                                   .discardValue());

        // The forward is the whole listed record with one field changed, not just that field; the
        // base next to it is the same record unchanged.
        Json body = base;
        body.erase("updatedAt");
        body[key.toStdString()] = Json::parse(value.toStdString());
        if (withBase) body[lan::kBaseKey] = base;
        const Answer answer = call("POST", path, QByteArray::fromStdString(body.dump()), token);
        QCOMPARE(answer.status, 200);

        const Json row = AccountsFixture::query("SELECT * FROM " + table + " WHERE id = ?", {id.toStdString()})[0];
        QCOMPARE(row[column.toStdString()], Json::parse(stored.toStdString()));
        // If the value is to be kept it is compared directly. If not, and another column was
        // edited, the doctor's value must be gone. Where both edited one column, the comparison
        // with `stored` above has already settled it.
        const Json doctorNow = row[doctorColumn.toStdString()];
        if (doctorKept) QCOMPARE(doctorNow, Json::parse(doctorValue.toStdString()));
        else if (doctorColumn != column) QVERIFY(doctorNow != Json::parse(doctorValue.toStdString()));
        // What the wire form does not carry stays as it was.
        if (patient) QCOMPARE(row["teeth"], Json(R"({"11":"note"})"));
        // The forward carries the creation time as listed, and 5 must still be there. The update
        // time has to move past 50, the doctor's own edit, so the merged record counts as newer
        // than both.
        QCOMPARE(row["created_at"], Json(5));
        QVERIFY(row["updated_at"].get<qint64>() > 50);
    }

    // Whatever is stored the Doctor PC's own reader takes; the rest is
    // refused with 400 and nothing is written.
    void storedRecordsReadBack_data() {
        QTest::addColumn<bool>("appointment");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        // One character more than the longest id that is taken; the rows for 64 and 65 characters
        // stand on the two sides of that limit.
        const QString longId(65, QLatin1Char('x'));
        QTest::newRow("plain patient") << false << R"({"id":"n1","name":"A","birth":1990,"gender":1})" << 200;
        // A gender has to be there and be the number 0 or 1: missing, null, 2 and the text "1" are
        // each refused in the four rows from here.
        QTest::newRow("no gender") << false << R"({"id":"n1","name":"A","birth":1990})" << 400;
        QTest::newRow("gender null") << false << R"({"id":"n1","birth":1990,"gender":null})" << 400;
        QTest::newRow("gender 2") << false << R"({"id":"n1","birth":1990,"gender":2})" << 400;
        QTest::newRow("gender as text") << false << R"({"id":"n1","birth":1990,"gender":"1"})" << 400;
        // This is 2^64 - 1, which would turn into -1 if it were squeezed into a signed 64-bit
        // number. It has to be refused and not wrapped round.
        QTest::newRow("birth 2^64-1") << false << R"({"id":"n1","birth":18446744073709551615,"gender":0})" << 400;
        QTest::newRow("birth -2^63") << false << R"({"id":"n1","birth":-9223372036854775808,"gender":0})" << 400;
        // The largest signed 32-bit number is 2147483647, so 3000000000 fits a 64-bit column but
        // not a 32-bit year.
        QTest::newRow("birth past 32 bits") << false << R"({"id":"n1","birth":3000000000,"gender":0})" << 400;
        QTest::newRow("created 2^64-1") << false << R"({"id":"n1","birth":1990,"gender":0,"createdAt":18446744073709551615})"
                                        << 400;
        QTest::newRow("id of 64") << false << QString(R"({"id":"%1","birth":1990,"gender":0})").arg(QString(64, 'x'))
                                  << 200;
        QTest::newRow("id of 65") << false << QString(R"({"id":"%1","birth":1990,"gender":0})").arg(longId) << 400;
        QTest::newRow("id of 100000") << false
                                      << QString(R"({"id":"%1","birth":1990,"gender":0})").arg(QString(100000, 'x'))
                                      << 400;
        QTest::newRow("id with colon") << false << R"({"id":"a:b","birth":1990,"gender":0})" << 400;
        QTest::newRow("plain appointment") << true << R"({"id":"n2","patientId":"p1","date":1900000000000})" << 200;
        QTest::newRow("blank patient") << true << R"({"id":"n2","patientId":"  "})" << 400;
        QTest::newRow("unknown patient") << true << R"({"id":"n2","patientId":"nobody"})" << 400;
        QTest::newRow("long patient id") << true << QString(R"({"id":"n2","patientId":"%1"})").arg(longId) << 400;
        QTest::newRow("long doctor id") << true
                                        << QString(R"({"id":"n2","patientId":"p1","operatorIds":["%1"]})").arg(longId)
                                        << 400;
        // 9000000000000000000 is below 2^63 - 1, about 9.22 * 10^18, so it fits the column; it is
        // refused because the reader of dates does not reach that far.
        QTest::newRow("date past the reader") << true << R"({"id":"n2","patientId":"p1","date":9000000000000000000})"
                                              << 400;
        QTest::newRow("date of 2^64-1") << true << R"({"id":"n2","patientId":"p1","date":18446744073709551615})"
                                        << 400;
    }
    void storedRecordsReadBack() {
        QFETCH(bool, appointment);
        QFETCH(QString, body);
        QFETCH(int, status);
        // The appointment rows refer to "p1". It also makes the patient count 1 beforehand, so
        // refused posts are compared with rowsBefore and not with 0.
        insertPatient("p1", 10);
        const QString token = logIn("sam", "pw1");
        const QString table = appointment ? "appointments" : "patients";
        const int rowsBefore = count(table);
        const Answer answer = call("POST", appointment ? "/appointments/basic" : "/patients/basic", body.toUtf8(), token);
        QCOMPARE(answer.status, status);
        if (status != 200) {
            QVERIFY2(answer.json().contains("error"), answer.body.constData());
            QCOMPARE(count(table), rowsBefore);
            return;
        }
        const std::string id = qtext(answer.json()["id"]).toStdString();
        const auto rows = AccountsFixture::query("SELECT * FROM " + table + " WHERE id = ?", {id});
        QCOMPARE(rows.size(), size_t(1));
        // The reader may throw on a row it cannot take. That is turned into a failure of this row
        // with the reader's own message.
        try {
            const QString read = appointment ? Appointment::fromRow(rows[0]).id : Patient::fromJson(rows[0]).id;
            QCOMPARE(read.toStdString(), id);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void listsHoldTheLatestThousand() {
        auto database = AccountsFixture::database();
        // One transaction for the 1500 rows, so that they are not committed one by one.
        AccountsFixture::await(database.transaction([](db::DbTransaction& t) {
            for (int i = 0; i < 1500; ++i) {
                db::Row row = Json::parse(R"({"title":"P","birth":1990,"gender":0,"archived":0,"created_at":5})");
                row["id"] = QString("p%1").arg(i).toStdString();
                // The update time equals the number in the id, so the order is known: newest
                // first, the thousand run from p1499 down to p500, and p499 is the first one left
                // out.
                row["updated_at"] = i;
                t.insert("patients", row);
            }
        }));
        const QString token = logIn("sam", "pw1");
        const Json list = call("GET", "/patients/basic", {}, token).json()["patients"];
        QCOMPARE(int(list.size()), 1000);
        QCOMPARE(list[0]["id"], Json("p1499"));
        QCOMPARE(list[999]["id"], Json("p500"));
    }

    // The lists are written straight from the rows: each object is the
    // wire form of its row, texts that need escaping and numbers included.
    void listObjectsAreTheWireFormOfTheirRows() {
        db::Row patient = Json::parse(R"({"id":"p1","birth":1990,"gender":1,"archived":0,"created_at":5,"updated_at":6})");
        // A quote, a backslash, Arabic letters, a line end and, in the notes, a tab and a control
        // character: texts that a writer of JSON has to escape or to pass through as UTF-8.
        patient["title"] = "Mar\"y \\ \u0645\u0631\u064a\u0645\n";
        patient["tags"] = "[\"a\"]";
        patient["notes"] = "\t\x01";
        AccountsFixture::await(AccountsFixture::database().insert("patients", patient).discardValue());
        db::Row appointment = Json::parse(
            R"({"id":"a1","patient_id":"p1","operators_ids":"[]","date":7,"time":"10:30","price":12.3,"paid":0.1,
                "is_done":1,"archived":0,"created_at":8,"updated_at":9})");
        AccountsFixture::await(AccountsFixture::database().insert("appointments", appointment).discardValue());
        const QString token = logIn("sam", "pw1");
        const Answer patients = call("GET", "/patients/basic", {}, token);
        const Answer appointments = call("GET", "/appointments/basic", {}, token);
        const auto patientRow = AccountsFixture::query("SELECT * FROM patients")[0];
        const auto appointmentRow = AccountsFixture::query("SELECT * FROM appointments")[0];
        // Compared as text and not as parsed JSON, so the order of the keys, the escapes and the
        // form of the numbers have to match too.
        QCOMPARE(QString::fromUtf8(patients.body),
                 QString::fromStdString(Json{{"patients", Json::array({lan::patientToWire(patientRow)})}}.dump()));
        QCOMPARE(QString::fromUtf8(appointments.body),
                 QString::fromStdString(
                     Json{{"appointments", Json::array({lan::appointmentToWire(appointmentRow)})}}.dump()));
        // Neither 12.3 nor 0.1 has an exact binary form. They must be written with the shortest
        // digits that read back the same, and not as something like 12.300000000000001.
        QVERIFY(appointments.body.contains(R"("price":12.3,"paid":0.1,)"));
    }

    void webSocketUpgrade() {
        const QString token = logIn("sam", "pw1");
        // The closing blank line is left off, so that each request below can add an authorization
        // header before ending the head.
        const QByteArray upgrade = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        QCOMPARE(statusLine(raw(upgrade + "\r\n")), QByteArray("HTTP/1.1 401 Unauthorized"));
        QCOMPARE(statusLine(raw(upgrade + "authorization: Bearer abcdefghijklmno\r\n\r\n")),
                 QByteArray("HTTP/1.1 401 Unauthorized"));
        // The same request passes with a token the host has issued: the user check comes before
        // the switch of protocols, and a refused client gets a plain HTTP answer.
        QCOMPARE(statusLine(raw(upgrade + "authorization: Bearer " + token.toUtf8() + "\r\n\r\n")),
                 QByteArray("HTTP/1.1 101 Switching Protocols"));
    }

    void oneNoticeAfterEachPost() {
        const QString token = logIn("sam", "pw1");
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(_host->serverPort())));
        request.setRawHeader("authorization", "Bearer " + token.toUtf8());
        QWebSocket ws;
        QStringList notices;
        // A plain socket, because the test needs to know whether the reply's bytes are there at
        // the moment the notice comes; call() would have taken them already.
        QTcpSocket poster;
        QList<bool> replyFirst;
        connect(&ws, &QWebSocket::textMessageReceived, this, [&](const QString& message) {
            notices << message;
            // The reply was written before the notice.
            replyFirst << (poster.bytesAvailable() > 0 || poster.waitForReadyRead(5000));
        });
        ws.open(request);
        // The host counts the socket once the upgrade is done. A post before that would have
        // nobody to tell.
        QTRY_COMPARE(_host->clientCount(), 1);
        QCOMPARE(call("GET", "/health").json()["clients"], Json(1));
        insertPatient("p1", 1);
        poster.connectToHost(QHostAddress::LocalHost, _host->serverPort());
        QVERIFY(poster.waitForConnected(5000));
        const QByteArray body = R"({"patientId":"p1"})";
        poster.write("POST /appointments/basic HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token.toUtf8() +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QTRY_COMPARE(notices.size(), 1);
        // Exactly one entry, so there was one notice for the one post, and the reply could be read
        // when it came.
        QCOMPARE(replyFirst, QList<bool>{true});
        const Json notice = Json::parse(notices[0].toStdString());
        QCOMPARE(notice["type"], Json("data_changed"));
        QCOMPARE(notice["dataType"], Json("appointments"));
        QVERIFY(statusLine(poster.readAll()).startsWith("HTTP/1.1 200"));
        // A refused POST announces nothing; the next stored one announces once.
        QCOMPARE(call("POST", "/appointments/basic", "{}", token).status, 400);
        QCOMPARE(call("POST", "/patients/basic", R"({"name":"X","birth":1,"gender":0})", token).status, 200);
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(Json::parse(notices[1].toStdString())["dataType"], Json("patients"));
        QCOMPARE(call("GET", "/health").status, 200);
        // The refused post could have announced something late. After one more exchange with the
        // host there are still two notices, one for each stored post.
        QCOMPARE(notices.size(), 2);
        // A socket that closed is dropped.
        ws.close();
        // The number that /health reports follows the open sockets, so a closed one must not stay
        // counted.
        QTRY_COMPARE(_host->clientCount(), 0);
    }

    void stalledClientsHoldUpNobody() {
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, _host->serverPort());
        QVERIFY(silent.waitForConnected(5000));
        QTcpSocket half;
        half.connectToHost(QHostAddress::LocalHost, _host->serverPort());
        QVERIFY(half.waitForConnected(5000));
        // 100 bytes are announced and 4 are sent, so this request stays unfinished for the rest of
        // the test, next to a connection that has sent nothing at all.
        half.write("POST /patients/basic HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"na");
        QVERIFY(half.waitForBytesWritten(5000));
        QCOMPARE(call("GET", "/health").status, 200);
        QCOMPARE(statusLine(raw("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n")), QByteArray("HTTP/1.1 404 Not Found"));
        // Garbage is no request; the host goes on.
        raw("\x01\x02 not http\r\n\r\n");
        QCOMPARE(call("GET", "/health").status, 200);
    }

    void twoRequestsAnsweredInOrder() {
        const QString token = logIn("sam", "pw1");
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, _host->serverPort());
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray auth = "authorization: Bearer " + token.toUtf8() + "\r\n";
        // Both requests go out in one write, so the second is there before the first is answered.
        // The first needs the database and the second does not, and yet the 404 must not overtake
        // the list.
        socket.write("GET /patients/basic HTTP/1.1\r\nHost: x\r\n" + auth + "\r\nGET /nothing HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray got;
        QTRY_VERIFY((got += socket.readAll()).contains("Not Found\"}"));
        QVERIFY(got.indexOf("HTTP/1.1 200") < got.indexOf("HTTP/1.1 404"));
        // The first answer stands at the very start of the bytes, so nothing was written before it
        // either.
        QVERIFY(got.indexOf("HTTP/1.1 200") == 0);
    }

    // Receptionist PCs' discovery pings /health while others post records:
    // it is answered at once, not after the records queued ahead of it,
    // which are then stored in the order they arrived.
    void healthAnsweredWhilePostsWait() {
        const QString token = logIn("sam", "pw1");
        // The database is held busy, so no POST can finish meanwhile.
        auto gate = std::make_shared<QSemaphore>();
        // The database worker waits inside this job until the gate opens, and whatever is
        // submitted later queues behind it.
        auto busy = db::DbWorker::submit<void>([gate](db::SqliteConnection&) { gate->acquire(); });
        // A failed check returns from the test at once. Without this the worker would stay blocked
        // and the clean-up that needs it would hang.
        auto opened = qScopeGuard([gate] { gate->release(); });
        constexpr int kPosts = 12;
        std::vector<std::unique_ptr<QTcpSocket>> posters;
        for (int i = 0; i < kPosts; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            // Apart from the test's other connections, under the limit per address.
            socket->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
            socket->connectToHost(QHostAddress::LocalHost, _host->serverPort());
            QVERIFY(socket->waitForConnected(5000));
            const QByteArray body = QByteArray("{\"name\":\"Queued ") + QByteArray::number(i) + "\",\"birth\":1990,\"gender\":0}";
            socket->write("POST /patients/basic HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token.toUtf8() +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // One after another, so the order of arrival is known.
            QTRY_COMPARE(_host->requestsWaiting(), i + 1);
            posters.push_back(std::move(socket));
        }
        QCOMPARE(statusLine(raw("GET /health HTTP/1.1\r\nHost: x\r\n\r\n", "}")), QByteArray("HTTP/1.1 200 OK"));
        // The count is still 12 after /health was answered, and no poster has a byte to read: the
        // answer did come past the waiting posts.
        QCOMPARE(_host->requestsWaiting(), kPosts);
        for (const auto& socket : posters) QCOMPARE(socket->bytesAvailable(), 0);
        // The guard is stood down because the gate is opened by hand on the next line; it would
        // otherwise be released a second time.
        opened.dismiss();
        gate->release();
        std::vector<QByteArray> answers(kPosts);
        // QTRY_VERIFY evaluates the expression again and again, and each time the index starts at
        // 0. Bytes read so far are kept in `answers`, so an answer may come in pieces. It is whole
        // when it ends with the brace of its JSON body.
        QTRY_VERIFY(std::all_of(posters.begin(), posters.end(), [&, i = 0](const auto& socket) mutable {
            answers[size_t(i)] += socket->readAll();
            return answers[size_t(i++)].endsWith('}');
        }));
        for (const QByteArray& answer : answers) QCOMPARE(statusLine(answer), QByteArray("HTTP/1.1 200 OK"));
        QStringList stored;
        // The rowid grows with each insertion, so this order is the order of storing, which must
        // be "Queued 0" to "Queued 11" as they were sent.
        for (const auto& row : AccountsFixture::query("SELECT title FROM patients ORDER BY rowid"))
            stored << qtext(row.at("title"));
        QStringList sent;
        for (int i = 0; i < kPosts; ++i) sent << QStringLiteral("Queued %1").arg(i);
        QCOMPARE(stored, sent);
    }

    // From the moment a restore starts until its database is open a post is
    // refused with 503 and a time to try again, and stored nowhere; a read
    // waits, then reads the restored data; afterwards posts are stored.
    void postsDuringARestoreAreRefusedAndReadsWait() {
        insertPatient("p1", 10);
        const QString token = logIn("sam", "pw1");
        LocalBackupService backups;
        auto closeBox = qScopeGuard([] { BoxStore::instance().close(LocalBackupService::kBoxName); });
        const std::optional<BackupInfo> made = AccountsFixture::await(backups.createBackup(QStringLiteral("before")));
        QVERIFY(made);
        // Stored after the backup was made, so the restore takes it away again. That is how the
        // test tells the restored data, with p1 alone, from the data before, with p1 and p2.
        insertPatient("p2", 10);

        // The stop point holds the restore at a fixed place, so the requests below surely fall
        // into the middle of it without any sleeping.
        test::HeldStopPoint extracted("restore-database-extracted");
        const Pending<bool> restored = backups.restoreBackup(made->filePath);
        QVERIFY(extracted.waitReached());
        auto post = [&](const QByteArray& name) {
            const QByteArray body = "{\"id\":\"" + name + "\",\"name\":\"" + name + "\",\"birth\":1990,\"gender\":0}";
            return raw("POST /patients/basic HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token.toUtf8() +
                           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                       "}");
        };
        const QByteArray refused = post("during");
        QCOMPARE(statusLine(refused), QByteArray("HTTP/1.1 503 Service Unavailable"));
        QVERIFY(refused.contains("\r\nRetry-After: 2\r\n"));
        QVERIFY(refused.contains("A restore is in progress"));

        QTcpSocket reader;
        reader.connectToHost(QHostAddress::LocalHost, _host->serverPort());
        QVERIFY(reader.waitForConnected(5000));
        reader.write("GET /patients/basic HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token.toUtf8() + "\r\n\r\n");
        QTRY_COMPARE(_host->requestsWaiting(), 1);
        // Whatever the host had lined up in the event loop has run by now, so an empty reader
        // means that the read is waiting and not merely late.
        QVERIFY(test::runQueued());
        QCOMPARE(reader.bytesAvailable(), 0);
        QVERIFY(!restored.isSettled());

        extracted.release();
        QVERIFY(AccountsFixture::await(restored));
        QByteArray read;
        // The list ends with "]}", while a single "}" could be the end of a record in the middle
        // of it.
        QTRY_VERIFY((read += reader.readAll()).endsWith("]}"));
        QCOMPARE(statusLine(read), QByteArray("HTTP/1.1 200 OK"));
        const Json listed = Json::parse(read.mid(read.indexOf("\r\n\r\n") + 4).toStdString());
        QCOMPARE(int(listed["patients"].size()), 1);
        QCOMPARE(listed["patients"][0]["id"], Json("p1"));
        QCOMPARE(count("patients"), 1);

        QCOMPARE(statusLine(post("after")), QByteArray("HTTP/1.1 200 OK"));
        // "p1" from the backup and "after"; the refused "during" must not have been kept somewhere
        // and stored once the restore was over.
        QCOMPARE(AccountsFixture::query("SELECT id FROM patients ORDER BY id").size(), size_t(2));
        QVERIFY(AccountsFixture::query("SELECT id FROM patients WHERE id = 'during'").empty());
    }

    // A batch of posts into a full database: SQLite may roll the whole
    // transaction back itself, and what follows must not hide why. Each
    // post is answered 503 with the full disk as its reason, and the log
    // names it too.
    void postsIntoAFullDatabaseAre503WithTheCause() {
        const QString token = logIn("sam", "pw1");
        // Closed first, since the limit set below has to be in force when the database is opened
        // again. The log-in comes before it because it may need to write.
        AccountsFixture::await(db::DatabaseHelper::close());
        // No page more than the file has now.
        test::PageLimit full(1);
        // The first query after closing opens the database again, and it can still be read
        // although it cannot grow.
        QCOMPARE(count("patients"), 0);
        test::LogCapture log;
        auto gate = std::make_shared<QSemaphore>();
        // As long as this job holds the worker the three posts pile up, so they are taken together
        // as one batch when the gate opens.
        auto busy = db::DbWorker::submit<void>([gate](db::SqliteConnection&) { gate->acquire(); });
        auto opened = qScopeGuard([gate] { gate->release(); });
        constexpr int kPosts = 3;
        std::vector<std::unique_ptr<QTcpSocket>> posters;
        for (int i = 0; i < kPosts; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
            socket->connectToHost(QHostAddress::LocalHost, _host->serverPort());
            QVERIFY(socket->waitForConnected(5000));
            // 200,000 characters of notes cannot fit into what is free in the existing pages, so
            // storing even one of these records needs the file to grow.
            const QByteArray body = "{\"name\":\"Full " + QByteArray::number(i) +
                                    "\",\"birth\":1990,\"gender\":0,\"notes\":\"" + QByteArray(200000, 'n') + "\"}";
            socket->write("POST /patients/basic HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token.toUtf8() +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            QTRY_COMPARE(_host->requestsWaiting(), i + 1);
            posters.push_back(std::move(socket));
        }
        opened.dismiss();
        gate->release();
        std::vector<QByteArray> answers(kPosts);
        QTRY_VERIFY(std::all_of(posters.begin(), posters.end(), [&, i = 0](const auto& socket) mutable {
            answers[size_t(i)] += socket->readAll();
            return answers[size_t(i++)].endsWith('}');
        }));
        for (const QByteArray& answer : answers) {
            QCOMPARE(statusLine(answer), QByteArray("HTTP/1.1 503 Service Unavailable"));
            QVERIFY(answer.contains("\r\nRetry-After: 2\r\n"));
            // Each of the three must name the real cause, also those handled after the transaction
            // had already been rolled back.
            QVERIFY2(answer.contains("database or disk is full"), answer.constData());
        }
        QVERIFY(log.containsPlain("POST /patients/basic: DatabaseException(database or disk is full)"));
        // Going back to a savepoint that the rollback has already removed gives this error; it
        // must not take the place of the full disk in the log.
        QVERIFY(!log.containsPlain("no such savepoint"));
        QCOMPARE(count("patients"), 0);
    }

    // Posts that queued up behind a busy database are stored together, yet
    // each is checked and answered on its own: a refused or failing one
    // leaves nothing behind and keeps none of the others from being stored.
    void queuedPostsKeepTheirOwnOutcomes() {
        const QString sam = logIn("sam", "pw1");
        const QString ned = logIn("ned", "pw2");
        AccountsFixture::insertUser("u4", "kim", "pw4", "secretary");
        // Issued while "kim" is active and revoked by the next statement, so the batch holds a
        // token that was real once besides one that never was.
        const QString gone = logIn("kim", "pw4");
        AccountsFixture::await(AccountsFixture::database()
                                   .execute("UPDATE users SET active = 0 WHERE id = ?", {"u4"})
                                   .discardValue());
        insertPatient("p1", 1);
        struct Post {
            QByteArray path;
            QString token;
            QByteArray body;
            QByteArray status;
        };
        // The order matters. "p2" is created by the first post and overwritten by the seventh, and
        // the appointment "a2" refers to it although it was stored in the same batch. Refused
        // posts of each kind stand between them, so a mistake in undoing one would show in its
        // neighbours.
        const QList<Post> posts{
            {"/patients/basic", sam, R"({"id":"p2","name":"First","birth":1990,"gender":0})", "HTTP/1.1 200 OK"},
            {"/patients/basic", "abcdefghijklmno", R"({"id":"p3","birth":1990})", "HTTP/1.1 401 Unauthorized"},
            {"/patients/basic", ned, R"({"id":"p4","birth":1990})", "HTTP/1.1 403 Forbidden"},
            {"/patients/basic", gone, R"({"id":"p6","birth":1990})", "HTTP/1.1 401 Unauthorized"},
            {"/patients/basic", sam, "{oops", "HTTP/1.1 400 Bad Request"},
            {"/appointments/basic", sam, R"({"id":"a1","patientId":"nobody"})", "HTTP/1.1 400 Bad Request"},
            {"/patients/basic", sam, R"({"id":"p2","name":"Second","birth":1991,"gender":1})", "HTTP/1.1 200 OK"},
            {"/appointments/basic", sam, R"({"id":"a2","patientId":"p2"})", "HTTP/1.1 200 OK"},
            {"/patients/basic", sam, R"({"id":"p5","birth":"1990"})", "HTTP/1.1 400 Bad Request"},
        };
        auto gate = std::make_shared<QSemaphore>();
        auto busy = db::DbWorker::submit<void>([gate](db::SqliteConnection&) { gate->acquire(); });
        auto opened = qScopeGuard([gate] { gate->release(); });
        std::vector<std::unique_ptr<QTcpSocket>> posters;
        for (const Post& post : posts) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
            socket->connectToHost(QHostAddress::LocalHost, _host->serverPort());
            QVERIFY(socket->waitForConnected(5000));
            socket->write("POST " + post.path + " HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " +
                          post.token.toUtf8() + "\r\nContent-Length: " + QByteArray::number(post.body.size()) +
                          "\r\n\r\n" + post.body);
            // The socket is added to the list after this check, so the first round waits for 1 and
            // the last for 9. The posts are thereby queued in the order of the list.
            QTRY_COMPARE(_host->requestsWaiting(), int(posters.size()) + 1);
            posters.push_back(std::move(socket));
        }
        opened.dismiss();
        gate->release();
        std::vector<QByteArray> answers(posters.size());
        QTRY_VERIFY(std::all_of(posters.begin(), posters.end(), [&, i = 0](const auto& socket) mutable {
            answers[size_t(i)] += socket->readAll();
            return answers[size_t(i++)].endsWith('}');
        }));
        // The answers are matched by connection, so each sender must get the status of its own
        // post and not that of the batch.
        for (int i = 0; i < posts.size(); ++i) QCOMPARE(statusLine(answers[size_t(i)]), posts[i].status);
        const auto patients = AccountsFixture::query("SELECT id, title, birth FROM patients ORDER BY id");
        // "p1" from the set-up and "p2" from the batch. Its title "Second" shows that the later of
        // the two posts was applied last.
        QCOMPARE(patients.size(), size_t(2));
        QCOMPARE(qtext(patients[1].at("id")), QStringLiteral("p2"));
        QCOMPARE(qtext(patients[1].at("title")), QStringLiteral("Second"));
        const auto appointments = AccountsFixture::query("SELECT id FROM appointments");
        // "a2" is there and "a1", whose patient does not exist, is not.
        QCOMPARE(appointments.size(), size_t(1));
        QCOMPARE(qtext(appointments[0].at("id")), QStringLiteral("a2"));
        // The host goes on answering one request after another.
        QCOMPARE(_host->requestsWaiting(), 0);
        QCOMPARE(call("GET", "/patients/basic", {}, sam).status, 200);
    }

    // Another program holds the database file past the busy time-out: what
    // needs the database is answered 503 with "Retry-After: 2" (the
    // receptionist PC keeps the edit and sends it again), nothing is
    // written, a log-in is no wrong password, and once the file is free the
    // same request goes through.
    void heldDatabaseAsksToSendAgain_data() {
        QTest::addColumn<bool>("exclusive");  // readers kept out too, else only writers
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("held");  // the status while the file is held
        const QByteArray patient = R"({"id":"p7","name":"Held","birth":1990,"gender":0})";
        const QByteArray appointment = R"({"id":"a7","patientId":"p1"})";
        const QByteArray login = R"({"username":"sam","password":"pw1"})";
        QTest::newRow("patient POST, write lock") << false << QByteArray("POST") << "/patients/basic" << patient << 503;
        QTest::newRow("appointment POST, write lock")
            << false << QByteArray("POST") << "/appointments/basic" << appointment << 503;
        QTest::newRow("patient POST, exclusive lock") << true << QByteArray("POST") << "/patients/basic" << patient << 503;
        // Another program's write lock keeps out writers but not readers, so the list is still
        // answered with 200; the exclusive lock in the next row stops it as well.
        QTest::newRow("list, write lock") << false << QByteArray("GET") << "/patients/basic" << QByteArray() << 200;
        QTest::newRow("list, exclusive lock") << true << QByteArray("GET") << "/patients/basic" << QByteArray() << 503;
        QTest::newRow("users, exclusive lock") << true << QByteArray("GET") << "/users/sync" << QByteArray() << 503;
        // The password cannot be checked while the file is locked. The answer has to be 503 and
        // not the 401 that would tell the user of a wrong password.
        QTest::newRow("log-in, exclusive lock") << true << QByteArray("POST") << "/auth/login" << login << 503;
    }
    void heldDatabaseAsksToSendAgain() {
        QFETCH(bool, exclusive);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, held);
        insertPatient("p1", 1);
        const QString token = logIn("sam", "pw1");
        const int patientsBefore = count("patients");
        const int appointmentsBefore = count("appointments");
        // The worker's connection opens again with a short busy time-out.
        db::SqliteConnection::setBusyTimeout(std::chrono::milliseconds(50));
        // The time-out is shared by the connections opened later, in other tests too, so it is
        // given back even when a check ends this test early.
        auto restore = qScopeGuard([] { db::SqliteConnection::setBusyTimeout(db::SqliteConnection::kBusyTimeout); });
        db::DatabaseHelper::shutdown();
        // Written by hand, so that the very same bytes can be sent twice and the Retry-After
        // header can be looked at, which Answer does not carry.
        const QByteArray request = method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " +
                                   token.toUtf8() + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                   "\r\n\r\n" + body;
        test::LogCapture log;
        {
            test::HeldLock lock(db::DatabaseHelper::getDbFilePath(),
                                exclusive ? test::HeldLock::Kind::exclusive : test::HeldLock::Kind::write);
            // Makes sure that the lock was really taken; otherwise the request would simply
            // succeed and the failure would point at the host.
            QCOMPARE(lock.error(), QString());
            const QByteArray answer = raw(request, "}");
            // "HTTP/1.1 503" is 12 characters, so the status is compared without its reason
            // phrase.
            QCOMPARE(statusLine(answer).left(12), "HTTP/1.1 " + QByteArray::number(held));
            if (held == 503) {
                QVERIFY2(answer.contains("\r\nRetry-After: 2\r\n"), answer.constData());
                QVERIFY2(answer.contains("database is locked"), answer.constData());
                QVERIFY(log.containsPlain(QStringLiteral("database is locked")));
            }
            // The host goes on answering what needs no database.
            QCOMPARE(statusLine(raw("GET /health HTTP/1.1\r\nHost: x\r\n\r\n", "}")), QByteArray("HTTP/1.1 200 OK"));
        }
        // Counted once the lock's scope has ended, because the exclusive lock would keep this
        // query out too.
        QCOMPARE(count("patients"), patientsBefore);
        QCOMPARE(count("appointments"), appointmentsBefore);
        // Sent again once the file is free, it is taken.
        QCOMPARE(statusLine(raw(request, "}")), QByteArray("HTTP/1.1 200 OK"));
        // /patients/basic is also read with GET in this table, so the method has to be asked for;
        // the appointments row is always a POST.
        if (path == QLatin1String("/patients/basic") && method == "POST") QCOMPARE(count("patients"), patientsBefore + 1);
        if (path == QLatin1String("/appointments/basic")) QCOMPARE(count("appointments"), appointmentsBefore + 1);
    }

    // An open WebSocket hears of changes only while its user may log in:
    // deleting or deactivating the user, or giving it a new password,
    // closes it at the next check; another change of the user does not.
    void webSocketClosedOnceItsUserMayNoLongerUseIt_data() {
        QTest::addColumn<QString>("change");  // SQL run on u1 (sam)
        QTest::addColumn<bool>("closed");
        QTest::newRow("deactivated") << "UPDATE users SET active = 0 WHERE id = 'u1'" << true;
        QTest::newRow("deleted") << "DELETE FROM users WHERE id = 'u1'" << true;
        // hashPassword() makes a stored form of another password, so the user stays active and
        // just what the token was issued for has changed.
        QTest::newRow("new password")
            << QString("UPDATE users SET password = '%1' WHERE id = 'u1'").arg(hashPassword("other")) << true;
        // The role touches neither the password nor the active flag, so the socket and the token
        // have to stay good.
        QTest::newRow("new role") << "UPDATE users SET role = 'doctor' WHERE id = 'u1'" << false;
    }
    void webSocketClosedOnceItsUserMayNoLongerUseIt() {
        QFETCH(QString, change);
        QFETCH(bool, closed);
        // The checks run when the test says the interval has passed.
        auto timers = std::make_shared<test::HeldTimers>();
        test::InstalledSeam<Timers> installed(timersSeam(), timers);
        // The host is stopped and started again with the held timers installed, so that the
        // interval of its user check comes from them and runs out only when fire() is called.
        AccountsFixture::await(_host->stopHost());
        AccountsFixture::await(_host->startHost());
        insertPatient("p1", 1);
        const QString sam = logIn("sam", "pw1");
        const QString ned = logIn("ned", "pw2");
        QWebSocket samSocket;
        QWebSocket nedSocket;
        int samNotices = 0;
        int nedNotices = 0;
        connect(&samSocket, &QWebSocket::textMessageReceived, this, [&] { ++samNotices; });
        connect(&nedSocket, &QWebSocket::textMessageReceived, this, [&] { ++nedNotices; });
        // "ned" is the control: nothing about him changes, so his socket must stay open while that
        // of "sam" is judged.
        for (auto [socket, token] : {std::pair{&samSocket, sam}, std::pair{&nedSocket, ned}}) {
            QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(_host->serverPort())));
            request.setRawHeader("authorization", "Bearer " + token.toUtf8());
            socket->open(request);
        }
        QTRY_COMPARE(_host->clientCount(), 2);
        AccountsFixture::await(AccountsFixture::database().execute(change).discardValue());
        // At least one check was waiting and has been let run. The change alone does not close the
        // socket; it takes this check to notice it.
        QVERIFY(timers->fire(Interval::lanWebSocketUserCheck) >= 1);
        if (closed) {
            QTRY_COMPARE(samSocket.state(), QAbstractSocket::UnconnectedState);
            QTRY_COMPARE(_host->clientCount(), 1);
            // Its token opens nothing any more.
            QCOMPARE(call("GET", "/users/sync", {}, sam).status, 401);
        }
        // The checks go on after each interval.
        QCOMPARE(timers->pending(Interval::lanWebSocketUserCheck), 1);
        // A stored record is announced to the sockets left open, and only to them.
        QCOMPARE(call("POST", "/appointments/basic", R"({"id":"a9","patientId":"p1"})", ned).status, 200);
        QTRY_COMPARE(nedNotices, 1);
        // By now the notice has reached "ned", so it has been sent. For an open socket of "sam" it
        // may still be on its way, hence the waiting form in the other branch.
        if (closed) QCOMPARE(samNotices, 0);
        else QTRY_COMPARE(samNotices, 1);
        QCOMPARE(samSocket.state() == QAbstractSocket::ConnectedState, !closed);
        QCOMPARE(nedSocket.state(), QAbstractSocket::ConnectedState);
    }

    void beaconGoesOutEveryInterval() {
        // The running host took its beacon interval when it started, so it is stopped before the
        // timers are exchanged and started again afterwards.
        AccountsFixture::await(_host->stopHost());
        test::InstalledSeam<Timers> timers(timersSeam(), std::make_shared<test::ShortTimers>(
                                                             test::ShortTimers::Lengths{{Interval::lanBeacon, std::chrono::milliseconds(20)}}));
        AccountsFixture::await(_host->startHost());
        QVERIFY(_host->isRunning());
        QTRY_VERIFY(_beacons->hasPendingDatagrams());
        // The datagram has to pass the decoder that a receptionist PC uses, and not just look
        // right to this test.
        const QByteArray datagram = _beacons->receiveDatagram().data();
        const auto reading = lan::decodeBeacon(datagram);
        QCOMPARE(reading.kind, lan::BeaconReading::Kind::accepted);
        QCOMPARE(Json::parse(datagram.toStdString())["mode"], Json("server"));
        // Stopped while the short timers are still installed; they are taken out again when the
        // test returns.
        AccountsFixture::await(_host->stopHost());
        QVERIFY(!_host->isRunning());
    }

    void followsTheSettings() {
        const quint16 port = _host->serverPort();
        _settings->lanServerEnabled = false;
        // Setting the field changes nothing by itself; the host hears of it through this notice
        // and stops a little later, hence the waiting check.
        _settings->notifyAndPersist();
        QTRY_VERIFY(!_host->isRunning());
        QCOMPARE(raw("GET /health HTTP/1.1\r\n\r\n"), QByteArray("<no connection>"));
        _settings->setLanServerEnabled(true);
        QTRY_VERIFY(_host->isRunning());
        QCOMPARE(call("GET", "/health").status, 200);
        // A change that is not about the LAN leaves the host as it is.
        const quint16 running = _host->serverPort();
        _settings->setDoctorsSeeOnlyOwn(true);
        // A restart caused by this change would have begun by now. The host is running and its
        // port is the same, so it was left alone.
        QVERIFY(test::runQueued());
        QVERIFY(_host->isRunning());
        QCOMPARE(_host->serverPort(), running);
        Q_UNUSED(port);
        // A receptionist PC never runs it.
        _settings->setLanMode();
        QTRY_VERIFY(!_host->isRunning());
        // Switching the server off and on again gives the host a fresh reason to start, but in
        // this mode it must not take it.
        _settings->setLanServerEnabled(false);
        _settings->setLanServerEnabled(true);
        QVERIFY(test::runQueued());
        QVERIFY(!_host->isRunning());
    }

    void takenPortFailsTheStart() {
        // The second host gets the port that the first is listening on, so its attempt to listen
        // has to fail.
        LanHostService::Endpoints endpoints;
        endpoints.listenAddress = QHostAddress(QHostAddress::LocalHost);
        endpoints.port = _host->serverPort();
        endpoints.beaconAddress = QHostAddress(QHostAddress::LocalHost);
        endpoints.beaconPort = _beacons->localPort();
        LanHostService second(*_settings, *_auth, endpoints);
        // Starting settles even though the port is taken, so a caller learns of the failure from
        // isRunning(). The first host must not be disturbed by the attempt.
        AccountsFixture::await(second.startHost());
        QVERIFY(!second.isRunning());
        QCOMPARE(call("GET", "/health").status, 200);
    }
};

KALVO_CORE_TEST_MAIN(TestLanHost)
#include "test_lan_host.moc"

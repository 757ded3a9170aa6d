// The LAN wire formats without sockets: beacons accepted and refused, the
// bodies of requests and replies in their key order, and every record's
// conversion between its wire object and its row, with absent, null and
// wrongly typed values.
#include "services/lan/lan_wire.h"

#include "core/errors.h"
#include "support/test_main.h"

using namespace kalvo;
using lan::Json;

// Lets the enum travel through the QTest data columns, which store their values as QVariant. The
// macro has to stand outside any namespace and ahead of the first addColumn or QFETCH that uses
// the type.
Q_DECLARE_METATYPE(lan::BeaconReading::Kind)

namespace {

// Nested JSON texts are written with ' for their escaped quotes.
std::string nested(const char* text) { return QString::fromUtf8(text).replace('\'', QStringLiteral("\\\"")).toStdString(); }
// Throws on malformed text, so a typo in a test's own JSON ends that test instead of passing an
// odd value on.
Json parsed(const std::string& text) { return Json::parse(text); }

// The message of the KalvoError that `build` throws; "" when it throws none.
template <class F>
QString refusal(F build) {
    try {
        build();
    } catch (const KalvoError& e) {
        // Other exception types are not caught here: a stray JSON type error escapes and fails the
        // test rather than counting as a refusal.
        return e.message();
    }
    // Empty stands for "accepted", which lets a single error column describe both outcomes. A null
    // QString compares equal to an empty one, so rows can simply say "".
    return QString();
}

}  // namespace

// Qt Test runs the private slots as test cases. A slot ending in _data fills a table, and the slot
// of the same name then runs once per row, fetching its columns by name. The order of the <<
// values must follow the order of the addColumn calls, and the types must match.
class TestLanWire : public QObject {
    Q_OBJECT
private slots:
    // The clock value is an argument, so the whole datagram can be compared byte for byte.
    // 1700000000123 does not fit in 32 bits, so a narrowed timestamp would show up here.
    void beaconKeysInOrder() {
        QCOMPARE(lan::encodeBeacon("server", 1700000000123),
                 QByteArray(R"({"service":"kalvo_lan_host","port":4545,"mode":"server","timestamp":1700000000123})"));
    }

    // Three outcomes are told apart: accepted for our service, ignored for readable JSON that is
    // not ours, and invalid for bytes that cannot be read as JSON. The port columns matter for
    // accepted rows alone, since beacon() does not fetch them otherwise.
    void beacon_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<lan::BeaconReading::Kind>("kind");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("portText");
        using K = lan::BeaconReading::Kind;
        // Feeds the encoder's own output to the decoder, so the two cannot drift apart unnoticed.
        QTest::newRow("ours") << lan::encodeBeacon("server", 5) << K::accepted << 4545 << "4545";
        QTest::newRow("other integer port") << QByteArray(R"({"service":"kalvo_lan_host","port":8080})") << K::accepted
                                            << 8080 << "8080";
        QTest::newRow("port as text") << QByteArray(R"({"service":"kalvo_lan_host","port":"4545"})") << K::accepted
                                      << 4545 << "4545";
        // A port sent as text is kept in portText but not converted: "99" leaves the numeric port
        // at 4545. The row above cannot show this, because its text and the default are the same
        // number.
        QTest::newRow("text port other") << QByteArray(R"({"service":"kalvo_lan_host","port":"99"})") << K::accepted
                                         << 4545 << "99";
        // Without a port both forms take the default, the number 4545 and the text "4545".
        QTest::newRow("no port") << QByteArray(R"({"service":"kalvo_lan_host"})") << K::accepted << 4545 << "4545";
        QTest::newRow("other service") << QByteArray(R"({"service":"printer","port":4545})") << K::ignored << 4545
                                       << "";
        // Valid JSON that is not an object is ignored like a foreign service, not reported as
        // invalid.
        QTest::newRow("array") << QByteArray("[1,2]") << K::ignored << 4545 << "";
        QTest::newRow("not json") << QByteArray("hello") << K::invalid << 4545 << "";
        // The byte 0xFF never occurs in UTF-8. An ordinary literal is needed here because a raw
        // string would keep the escape as four plain characters.
        QTest::newRow("not utf-8") << QByteArray("{\"service\":\"\xff\"}") << K::invalid << 4545 << "";
    }
    void beacon() {
        QFETCH(QByteArray, datagram);
        QFETCH(lan::BeaconReading::Kind, kind);
        const auto reading = lan::decodeBeacon(datagram);
        QCOMPARE(reading.kind, kind);
        if (kind == lan::BeaconReading::Kind::accepted) {
            QFETCH(int, port);
            QFETCH(QString, portText);
            // QCOMPARE wants the same type on both sides, hence the cast to the column's int.
            QCOMPARE(int(reading.port), port);
            QCOMPARE(reading.portText, portText);
        }
        // An invalid reading must explain itself, but the wording is left open.
        if (kind == lan::BeaconReading::Kind::invalid) QVERIFY(!reading.error.isEmpty());
    }

    // The notice is checked as exact bytes and then decoded again. The decoder answers nullopt for
    // another type, for a non-object and for text that is not JSON; it must not throw on any of
    // these.
    void noticeBothWays() {
        const QByteArray notice = lan::encodeChangeNotice("patients", 42);
        QCOMPARE(notice, QByteArray(R"({"type":"data_changed","dataType":"patients","timestamp":42})"));
        QCOMPARE(lan::decodeChangeNotice(notice), std::optional<QString>("patients"));
        QCOMPARE(lan::decodeChangeNotice(R"({"type":"hello"})"), std::nullopt);
        QCOMPARE(lan::decodeChangeNotice("[]"), std::nullopt);
        QCOMPARE(lan::decodeChangeNotice("x"), std::nullopt);
    }

    // Comparing dumped text rather than JSON values pins the key order as well as the content.
    void repliesInOrder() {
        QCOMPARE(lan::healthBody("server", true, 2).dump(),
                 std::string(R"({"status":"ok","mode":"server","isAdmin":true,"clients":2})"));
        QCOMPARE(lan::errorBody("Not Found").dump(), std::string(R"({"error":"Not Found"})"));
        QCOMPARE(lan::idBody("abc").dump(), std::string(R"({"id":"abc"})"));
        // The row carries a password on purpose: the reply copies only id, username, role and
        // permissions, so the stored password must not appear in it.
        db::Row user = parsed(R"({"id":"u1","username":"sam","password":"x","role":"secretary","permissions":null})");
        QCOMPARE(lan::loginReply("t", user).dump(),
                 std::string(R"({"token":"t","user":{"id":"u1","username":"sam","role":"secretary","permissions":null}})"));
        // With no user row the reply keeps its shape: "user" is still an object with the same four
        // keys, each null.
        QCOMPARE(lan::loginReply("t", std::nullopt).dump(),
                 std::string(R"({"token":"t","user":{"id":null,"username":null,"role":null,"permissions":null}})"));
    }

    void loginRequest_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("texts") << R"({"username":"sam","password":"pw"})" << "sam" << "pw";
        QTest::newRow("absent and null") << R"({"password":null})" << "" << "";
        // Login fields are lenient: scalars become their text, so 12 turns into "12" and true into
        // "true", while absent and null give an empty text. The posted records below refuse wrong
        // types instead.
        QTest::newRow("number") << R"({"username":12,"password":true})" << "12" << "true";
    }
    void loginRequest() {
        QFETCH(QString, body);
        const auto request = lan::decodeLoginRequest(Json::parse(body.toStdString()));
        QTEST(request.username, "username");
        QTEST(request.password, "password");
    }

    void body_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << "";
        // An empty or blank body is accepted, not treated as malformed JSON.
        QTest::newRow("empty") << QByteArray("") << "";
        QTest::newRow("blanks") << QByteArray(" \n\t ") << "";
        // Well-formed JSON is not enough; the top level has to be an object.
        QTest::newRow("array") << QByteArray("[1]") << "Invalid JSON payload";
        QTest::newRow("number") << QByteArray("3") << "Invalid JSON payload";
        // 0xC3 opens a two-byte sequence, but a quote follows instead of a continuation byte. The
        // encoding fault has its own message, apart from the one for a wrong payload.
        QTest::newRow("not utf-8") << QByteArray("{\"a\":\"\xc3\"}") << "The request body is not UTF-8";
    }
    void body() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QCOMPARE(refusal([&] { lan::decodeBody(bytes); }), error);
        // Broken JSON must be refused with a KalvoError too, but its message is not pinned. This
        // check does not depend on the row and repeats with each one.
        QVERIFY(!refusal([] { lan::decodeBody("{nope"); }).isEmpty());
    }

    void rowsToWire() {
        // nested() turns {'patients':true} into escaped quotes, so permissions is a text that
        // holds JSON, not an object, and goes out unchanged. The password and active columns are
        // left out of the wire object, and updatedAt comes before createdAt.
        const db::Row user = parsed(nested(R"({"id":"u","username":"n","email":null,"password":"secret","role":"admin",
            "permissions":"{'patients':true}","doctor_id":null,"active":1,"created_at":1,"updated_at":2})"));
        QCOMPARE(lan::userToWire(user).dump(),
                 std::string(nested(R"({"id":"u","username":"n","email":null,"role":"admin","permissions":"{'patients':true}",)"
                             R"("doctor_id":null,"updatedAt":2,"createdAt":1})")));
        // The row has no active column, yet the wire object still has the key, as null. The locked
        // and archived columns do not go out.
        const db::Row doctor = parsed(nested(R"({"id":"d","title":"Dr A","email":"a@b","duty_days":"['Monday']",
            "lock_to_user_ids":"[]","locked":0,"archived":0,"created_at":1,"updated_at":2})"));
        QCOMPARE(lan::doctorToWire(doctor).dump(),
                 std::string(nested(R"({"id":"d","title":"Dr A","email":"a@b","dutyDays":"['Monday']","lockToUserIDs":"[]",)"
                             R"("active":null,"updatedAt":2,"createdAt":1})")));
        const db::Row patient = parsed(R"({"id":"p","title":"Sam","birth":1990,"gender":1,"phone":"1","email":"",
            "address":"","tags":"[]","notes":"","teeth":"{}","medical_history":"","allergies":"","medications":"",
            "medical_alerts":"","blood_pressure":"","emergency_contact":"","requires_antibiotic":0,"pregnant":0,
            "smoker":1,"archived":0,"profile_image":"a.jpg","created_at":1,"updated_at":2})");
        // The patient is checked by its list of keys instead of a full dump. The title column
        // travels as name, teeth and archived are dropped, and the medical fields keep their
        // underscores while the two timestamps change to camel case.
        const Json p = lan::patientToWire(patient);
        QStringList keys;
        for (const auto& [k, v] : p.items()) keys << QString::fromStdString(k);
        QCOMPARE(keys.join(','), QString("id,name,phone,email,tags,notes,birth,gender,address,medical_history,allergies,"
                                         "medications,medical_alerts,blood_pressure,emergency_contact,"
                                         "requires_antibiotic,pregnant,smoker,profile_image,updatedAt,createdAt"));
        QCOMPARE(p["name"], Json("Sam"));
        QCOMPARE(p["smoker"], Json(1));
        // Shows the renaming from columns to camel case, such as operators_ids to operatorIds. The
        // price stays 20.0 rather than 20, is_done stays the number 1, and the notes and archived
        // columns are not sent.
        const db::Row appointment = parsed(nested(R"({"id":"a","patient_id":"p","operators_ids":"['d']","date":5,
            "time":"10:30","price":20.0,"paid":0,"notes":"x","prescriptions":"[]","pre_op_notes":"pre",
            "post_op_notes":"","tooth_entries":"[]","is_done":1,"imgs":"[]","archived":0,"created_at":1,"updated_at":2})"));
        QCOMPARE(lan::appointmentToWire(appointment).dump(),
                 std::string(nested(R"({"id":"a","patientId":"p","operatorIds":"['d']","date":5,"time":"10:30",)"
                             R"("preOpNotes":"pre","postOpNotes":"","prescriptions":"[]","price":20.0,"paid":0,)"
                             R"("imgs":"[]","isDone":1,"toothEntries":"[]","updatedAt":2,"createdAt":1})")));
    }

    // An empty id with an empty error means that a new id is expected. Posted ids are trimmed,
    // must be texts, and may not contain path parts such as "../x" or "..".
    void postedId_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("error");
        QTest::newRow("given, trimmed") << R"({"id":" abc "})" << "abc" << "";
        QTest::newRow("empty gives new") << R"({"id":""})" << "" << "";
        QTest::newRow("absent gives new") << R"({})" << "" << "";
        QTest::newRow("number") << R"({"id":12})" << "" << R"("id" must be a text)";
        QTest::newRow("climbs out") << R"({"id":"../x"})" << "" << R"("id" must be a plain name)";
        QTest::newRow("dot dot") << R"({"id":".."})" << "" << R"("id" must be a plain name)";
    }
    void postedId() {
        QFETCH(QString, body);
        QFETCH(QString, id);
        QFETCH(QString, error);
        // Declared outside the lambda so that the id outlives refusal(), which hands back only the
        // message.
        QString got;
        QCOMPARE(refusal([&] { got = lan::postedId(Json::parse(body.toStdString())); }), error);
        if (!error.isEmpty()) return;
        // A generated id cannot be predicted, so only its length of 15 is checked.
        if (id.isEmpty()) QCOMPARE(got.size(), 15);
        else QCOMPARE(got, id);
    }

    void patientPost() {
        const Json body = parsed(R"({"id":"p","name":"Sam","tags":["a","b"],"birth":1990,"gender":1,
            "requires_antibiotic":1,"pregnant":true,"createdAt":77,"profile_image":"x.jpg"})");
        // The last argument is the current time. It sets updated_at to 1000, while the createdAt
        // of 77 in the body is kept. Lists are stored as JSON text, and true is stored as 1.
        const db::Row row = lan::patientRowFromPost(body, "p", 1000);
        QCOMPARE(row["title"], Json("Sam"));
        QCOMPARE(row["tags"], Json(R"(["a","b"])"));
        QCOMPARE(row["birth"], Json(1990));
        QCOMPARE(row["gender"], Json(1));
        QCOMPARE(row["phone"], Json(""));
        QCOMPARE(row["requires_antibiotic"], Json(1));
        QCOMPARE(row["pregnant"], Json(1));
        QCOMPARE(row["smoker"], Json(0));
        QCOMPARE(row["archived"], Json(0));
        QCOMPARE(row["created_at"], Json(77));
        QCOMPARE(row["updated_at"], Json(1000));
        // The conversion leaves teeth out of the row altogether instead of filling in a default.
        QVERIFY(!row.contains("teeth"));
        const db::Row empty = lan::patientRowFromPost(Json::object(), "p", 1000);
        QCOMPARE(empty["birth"], Json(nullptr));
        // An absent gender becomes an empty text, not 0, because 0 is one of the two accepted
        // values and would read as a real answer.
        QCOMPARE(empty["gender"], Json(""));
        QCOMPARE(empty["tags"], Json("[]"));
        QCOMPARE(empty["created_at"], Json(1000));
    }

    // The first column picks the converter: true for appointments, false for patients. Each body
    // has a single fault, so the message can be matched exactly, including the wire key it names.
    void wrongTypes_data() {
        QTest::addColumn<bool>("appointment");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("birth as text") << false << R"({"birth":"1990"})" << R"("birth" must be a whole number)";
        QTest::newRow("birth fraction") << false << R"({"birth":1990.5})" << R"("birth" must be a whole number)";
        QTest::newRow("gender 2") << false << R"({"birth":1,"gender":2})" << R"("gender" must be 0 or 1)";
        QTest::newRow("name as map") << false << R"({"birth":1,"name":{}})" << R"("name" must be a text)";
        QTest::newRow("tags of numbers") << false << R"({"birth":1,"tags":[1]})" << R"("tags" must be a list of texts)";
        QTest::newRow("smoker as text") << false << R"({"birth":1,"smoker":"1"})" << R"("smoker" must be 0 or 1)";
        QTest::newRow("photo path") << false << R"({"birth":1,"profile_image":"../a.jpg"})"
                                    << R"("profile_image" must be a plain name)";
        // An absent and an empty patientId share one message; a number or a path gets the message
        // of the rule it breaks.
        QTest::newRow("no patient") << true << R"({})" << "patientId is required";
        QTest::newRow("empty patient") << true << R"({"patientId":""})" << "patientId is required";
        QTest::newRow("patient number") << true << R"({"patientId":5})" << R"("patientId" must be a text)";
        QTest::newRow("patient path") << true << R"({"patientId":"a/b"})" << R"("patientId" must be a plain name)";
        QTest::newRow("price as text") << true << R"({"patientId":"p","price":"5"})" << R"("price" must be a number)";
        QTest::newRow("date as text") << true << R"({"patientId":"p","date":"x"})" << R"("date" must be a whole number)";
        // The first name is fine and the second is not, so a check of the first entry alone would
        // fail this row. The message names the list, not the entry.
        QTest::newRow("photo climbs out") << true << R"({"patientId":"p","imgs":["ok.jpg","../x.jpg"]})"
                                          << R"("imgs" must be a plain name)";
        QTest::newRow("tooth entry not object") << true << R"({"patientId":"p","toothEntries":[1]})"
                                                << R"("toothEntries" must be a list of tooth entries)";
        // Two layers of escaping: four backslashes in the source are two in the JSON and one in
        // the value, a\b.jpg. A backslash is refused just as a slash is.
        QTest::newRow("tooth media path") << true
                                          << "{\"patientId\":\"p\",\"toothEntries\":[{\"media_paths\":[\"a\\\\b.jpg\"]}]}"
                                          << R"("media_paths" must be a plain name)";
        QTest::newRow("time as number") << true << R"({"patientId":"p","time":9})" << R"("time" must be a text)";
    }
    void wrongTypes() {
        QFETCH(bool, appointment);
        QFETCH(QString, body);
        const Json json = Json::parse(body.toStdString());
        QTEST(refusal([&] {
                  if (appointment) lan::appointmentRowFromPost(json, "a", 1);
                  else lan::patientRowFromPost(json, "p", 1);
              }),
              "error");
    }

    void appointmentPost() {
        // The body gives no date or time: the date falls back to the current time argument, 500,
        // and the time to "09:00".
        const db::Row row = lan::appointmentRowFromPost(
            parsed(R"({"patientId":"p","operatorIds":["d"],"notes":"fallback","price":12.5,"isDone":true,
                "toothEntries":[{"tooth_id":"11","status":"x","notes":"","media_paths":["m.jpg"],"follow_up_needed":false}]})"),
            "a", 500);
        QCOMPARE(row["patient_id"], Json("p"));
        QCOMPARE(row["operators_ids"], Json(R"(["d"])"));
        QCOMPARE(row["date"], Json(500));
        QCOMPARE(row["time"], Json("09:00"));
        // Without preOpNotes the plain notes text fills the pre-op column; the last check of this
        // test shows that preOpNotes wins when both are given.
        QCOMPARE(row["pre_op_notes"], Json("fallback"));
        QCOMPARE(row["price"], Json(12.5));
        QCOMPARE(row["paid"], Json(0));
        QCOMPARE(row["is_done"], Json(1));
        QCOMPARE(row["imgs"], Json("[]"));
        // The entries are stored as one JSON text, so the test looks for the photo name in it
        // without pinning the layout.
        QVERIFY(row["tooth_entries"].get<std::string>().find("m.jpg") != std::string::npos);
        QVERIFY(!row.contains("notes"));
        const auto preOp = lan::appointmentRowFromPost(parsed(R"({"patientId":"p","preOpNotes":"a","notes":"b"})"), "a", 1);
        QCOMPARE(preOp["pre_op_notes"], Json("a"));
    }

    // Only true and the number 1 count as done. Other values, such as the text "1" or the number
    // 2, are stored as 0 without a refusal, unlike smoker, where the text "1" is an error.
    void isDone_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("true") << "true" << 1;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("text 1") << R"("1")" << 0;
        QTest::newRow("false") << "false" << 0;
        QTest::newRow("2") << "2" << 0;
    }
    void isDone() {
        QFETCH(QString, value);
        // The value column is a raw JSON fragment spliced into the body, so "1" with its quotes
        // arrives as a text and 1 as a number. The patientId is there because the post conversion
        // demands one.
        const Json body = Json::parse((R"({"patientId":"p","isDone":)" + value + "}").toStdString());
        QTEST(lan::appointmentRowFromPost(body, "a", 1)["is_done"].get<int>(), "stored");
        // The same body goes through the wire conversion, so both ways into a row keep the same
        // rule.
        QTEST(lan::appointmentRowFromWire(body, 1)["is_done"].get<int>(), "stored");
    }

    void listRule() {
        const Json array = Json::array({"a"});
        // A JSON string whose content happens to look like a list; it is not parsed here, and
        // listColumn hands it back unchanged.
        const Json text = "[\"a\"]";
        const Json null = nullptr;
        QCOMPARE(lan::listColumn(&array), Json(R"(["a"])"));
        QCOMPARE(lan::listColumn(&text), text);
        QCOMPARE(lan::listColumn(&null), Json("[]"));
        // The null pointer stands for an absent key and gives the same empty list as a JSON null.
        QCOMPARE(lan::listColumn(nullptr), Json("[]"));
    }

    // The list queries, their columns named through the tables: the same
    // text the Doctor PC has always run.
    void listQueries_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // An empty end means that start holds the complete query. The users query names its
        // columns one by one and leaves the password out.
        QTest::newRow("users") << lan::userListQuery()
                               << "SELECT id, username, email, role, permissions, doctor_id, active, created_at, "
                                  "updated_at FROM users WHERE active = 1 ORDER BY created_at DESC"
                               << "";
        QTest::newRow("doctors") << lan::doctorListQuery()
                                 << "SELECT * FROM doctors WHERE archived = 0 ORDER BY updated_at DESC" << "";
        // The inner query picks the 1000 most recently updated rows, and the outer one sorts again
        // because IN keeps no order. In SQLite the unary plus on archived stops that term from
        // using an index. Only the two ends of the text are pinned, not the column list between
        // them.
        QTest::newRow("patients") << lan::patientListQuery() << "SELECT id, title AS name, "
                                  << " FROM patients WHERE rowid IN (SELECT rowid FROM patients WHERE +archived = 0 "
                                     "ORDER BY updated_at DESC LIMIT 1000) ORDER BY updated_at DESC";
        QTest::newRow("appointments") << lan::appointmentListQuery() << "SELECT id, "
                                      << " FROM appointments WHERE +archived = 0 ORDER BY date DESC LIMIT 1000";
    }
    void listQueries() {
        QFETCH(QString, query);
        QFETCH(QString, start);
        QFETCH(QString, end);
        if (end.isEmpty()) {
            QCOMPARE(query, start);
            return;
        }
        // QVERIFY2 prints the whole query on failure; a bare QVERIFY would show just the
        // expression.
        QVERIFY2(query.startsWith(start), qPrintable(query));
        QVERIFY2(query.endsWith(end), qPrintable(query));
    }

    void receptionistRows() {
        // Wire objects carry no password, so the row gets an empty one. The other gaps are filled
        // too: null permissions become "{}", an absent role becomes "secretary", and created_at
        // takes the record's updatedAt of 5 rather than the current time of 9.
        const db::Row user = lan::userRowFromWire(parsed(R"({"id":"u","username":"n","permissions":null,"updatedAt":5})"), 9);
        QCOMPARE(user["password"], Json(""));
        QCOMPARE(user["permissions"], Json("{}"));
        QCOMPARE(user["role"], Json("secretary"));
        QCOMPARE(user["email"], Json(""));
        QCOMPARE(user["active"], Json(1));
        QCOMPARE(user["created_at"], Json(5));
        // Permissions sent as an object are stored as their JSON text. With no id a new one of 15
        // characters is made, and with no updatedAt the time argument, 9, is used.
        const db::Row mapUser = lan::userRowFromWire(parsed(R"({"permissions":{"patients":true}})"), 9);
        QCOMPARE(mapUser["permissions"], Json(R"({"patients":true})"));
        QCOMPARE(mapUser["id"].get<std::string>().size(), size_t(15));
        QCOMPARE(mapUser["updated_at"], Json(9));
        QCOMPARE(refusal([] { lan::userRowFromWire(parsed(R"({"updatedAt":"5"})"), 1); }),
                 QString(R"("updatedAt" must be a whole number)"));

        const db::Row doctor = lan::doctorRowFromWire(parsed(R"({"id":"d","title":"A","dutyDays":["Monday"],"active":null})"), 3);
        QCOMPARE(doctor["duty_days"], Json(R"(["Monday"])"));
        QCOMPARE(doctor["lock_to_user_ids"], Json("[]"));
        // The wire object has an active key, but the doctor row must not get such a column.
        QVERIFY(!doctor.contains("active"));

        // Here tags arrive already as JSON text, and must not be encoded a second time.
        const db::Row patient = lan::patientRowFromWire(parsed(nested(R"({"id":"p","name":"S","tags":"['x']","birth":1990})")), 3);
        QCOMPARE(patient["tags"], Json(R"(["x"])"));
        QCOMPARE(patient["smoker"], Json(0));
        QCOMPARE(patient["gender"], Json(""));
        QCOMPARE(refusal([] { lan::patientRowFromWire(parsed(R"({"id":"../p"})"), 3); }),
                 QString(R"("id" must be a plain name)"));

        // The date falls back to the record's own updatedAt, 8, not to the time argument, 3. A
        // missing patient gives an empty patient_id here, whereas the post conversion refuses it.
        const db::Row appointment = lan::appointmentRowFromWire(parsed(R"({"id":"a","updatedAt":8})"), 3);
        QCOMPARE(appointment["date"], Json(8));
        QCOMPARE(appointment["time"], Json("09:00"));
        QCOMPARE(appointment["patient_id"], Json(""));
        QCOMPARE(appointment["operators_ids"], Json("[]"));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file. It has
// to come after the class, and without it the class's meta-object would be undefined at link time.
KALVO_CORE_TEST_MAIN(TestLanWire)
#include "test_lan_wire.moc"

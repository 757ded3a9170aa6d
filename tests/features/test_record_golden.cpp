// What every record kind stores and sends, byte for byte, against fixtures
// kept in tests/data/records: the schema of a fresh database, each kind's
// JSON forms and row, the row as the table holds it, the LAN's wire forms
// in both directions with their checks, and the box files that hold
// records. Each comes from a record with every field set and from one
// left at its defaults, at a fixed time in UTC.
//
// KALVO_WRITE_GOLDEN=1 writes the fixtures from the code as it is instead
// of comparing; that is for a deliberate change of what is stored or sent.
#include <QDir>
#include <QDirIterator>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "core/box/box.h"
#include "core/box/box_store.h"
#include "core/database/database_helper.h"
#include "features/appointments/appointment.h"
#include "features/doctors/doctor.h"
#include "features/expenses/expense.h"
#include "features/labwork/labwork.h"
#include "features/patients/patient.h"
#include "services/lan/lan_list_elements.h"
#include "services/lan/lan_outbox_box.h"
#include "services/lan/lan_refused_box.h"
#include "services/lan/lan_wire.h"
#include "database/raw_sqlite.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/test_data.h"
#include "support/test_folders.h"
#include "support/test_lan_mode.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// Local time is UTC here, so the "HH:mm" an appointment keeps is the same
// on every machine.
const bool kInUtc = [] {
    // Runs while this file's statics are built, before the test class starts, because later code
    // turns instants into local time. tzset makes the C library read TZ again; setting the
    // variable alone may leave a zone that was read earlier in force.
    qputenv("TZ", "UTC");
    tzset();
    return true;
}();

// Carries 15 seconds and 120 milliseconds, so a form that cuts a time to the minute or the second
// reads differently from one that keeps the whole instant.
const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(9, 30, 15, 120), QTimeZone::utc());
// This is 2026-03-10 09:30:00.000 UTC, 15.12 seconds before kNow. The gap lets the fixture tell a
// time taken from the posted body or argument from one read off the clock.
constexpr qint64 kPostedAtMs = 1773135000000;

// Writes the keys in the order the Json holds them, so for the forms compared through this
// function the order of keys is part of what is checked. Use dumpedSorted where the order carries
// no meaning.
QString dumped(const Json& json) { return QString::fromStdString(json.dump()); }

// A row's keys name the columns of a statement, in no order that is kept:
// its content is compared with the keys sorted.
QString dumpedSorted(const Json& json) { return QString::fromStdString(nlohmann::json(json).dump()); }

// An empty answer means that `run` returned normally. The "refused: " prefix keeps a throw with an
// empty message apart from that. Exceptions not derived from std::exception pass through to the
// caller.
QString errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return QStringLiteral("refused: ") + QString::fromUtf8(e.what());
    }
    return QString();
}

// Malformed text throws here, so a slip in one of the literals below stops the run instead of
// giving a half-filled record.
Json parsed(const char* text) { return Json::parse(text); }

// A record of every default but its id.
template <class R>
R withDefaults(const char* id) {
    // The id is needed because storedRow later finds the row by it. The default records use ids
    // ending in 0 and the full ones ids ending in 1, so both rows of a kind stay in the table and
    // neither replaces the other.
    R record;
    record.id = QString::fromLatin1(id);
    return record;
}

// Archived is set to false here, not left out: an archived flag that was never set is a separate
// state of a record, and that state is covered by the defaults variant. The full appointment,
// doctor and expense set it to true.
Patient fullPatient() {
    Patient p = Patient::fromJson(parsed(
        R"({"id":"p1","title":"Ann Smith","birth":1980,"gender":1,"phone":"555 01","email":"ann@example.org",
            "address":"Main 1","tags":["vip","child"],"notes":"calls late","teeth":{"11":"crown","21":"filling"},
            "medical_history":"asthma","allergies":"latex","medications":"none","medical_alerts":"faints",
            "blood_pressure":"120/80","emergency_contact":"Bob","requires_antibiotic":true,"pregnant":true,
            "smoker":true,"profile_image":"ann.jpg","archived":false,"created_at":1700000000000})"));
    return p;
}


Appointment fullAppointment() {
    Appointment a = Appointment::fromJson(parsed(
        R"({"id":"a1","operators_ids":["d1","d2"],"patient_id":"p1","pre_op_notes":"pre","post_op_notes":"post",
            "prescriptions":["x 1/day","y"],"price":150.5,"paid":100,"imgs":["i.jpg","j.jpg"],"is_done":true,
            "tooth_entries":[{"tooth_id":"11","status":"crown","notes":"n","media_paths":["m.jpg"],
                              "follow_up_needed":true}],"archived":true,"created_at":1700000000000})"));
    // Set on the record because the JSON above has no date. 14:05:30.250 has seconds and
    // milliseconds, so a form that keeps only "HH:mm" can be told from one that keeps the full
    // instant.
    a.date = QDateTime(QDate(2025, 3, 11), QTime(14, 5, 30, 250), QTimeZone::utc());
    return a;
}


Doctor fullDoctor() {
    return Doctor::fromJson(parsed(R"({"id":"d1","title":"Dr. Lina","dutyDays":["monday","friday"],
        "email":"lina@example.org","lockToUserIDs":["u1","u2"],"archived":true,"created_at":1700000000000})"));
}


Expense fullExpense() {
    Expense e = Expense::fromJson(parsed(
        R"({"id":"e1","note":"gloves","amount":25.5,"paid":true,"issuer":"Supply Co","phoneNumber":"555 02",
            "items":["gloves","masks"],"tags":["monthly","stock"],"operatorsIDs":["d1","d2"],"archived":true,
            "created_at":1700000000000})"));
    // This is 2024-10-04 00:02:03.456 UTC, two minutes past midnight. fromMSecsSinceEpoch gives
    // local time, so in a zone west of UTC the calendar day would be 3 October; the fixed TZ keeps
    // it the 4th.
    e.date = QDateTime::fromMSecsSinceEpoch(1728000123456);
    return e;
}


Labwork fullLabwork() {
    Labwork l = Labwork::fromJson(parsed(
        R"({"id":"l1","operatorsIDs":["d1","d2"],"patientID":"p1","note":"crown","paid":true,"price":300,
            "lab":"Lab A","phoneNumber":"555 03","delivered":true,"archived":false,"created_at":1700000000000})"));
    // The same instant as the full expense, so the two kinds' date columns can be compared side by
    // side in the fixture.
    l.date = QDateTime::fromMSecsSinceEpoch(1728000123456);
    return l;
}


// created_at and updated_at differ by one millisecond, so a form that swaps them or copies one
// over the other does not go unnoticed.
Json userRow() {
    Json row = parsed(R"({"id":"u1","username":"lina","email":"lina@example.org","password":"digest",
        "role":"doctor","doctor_id":"d1","active":1,"created_at":1700000000000,"updated_at":1700000000001})");
    // The permissions go in as a string that holds JSON, not as a nested object: dump() gives the
    // text {"patients":true}, which is then stored as one text value.
    row["permissions"] = parsed(R"({"patients":true})").dump();
    return row;
}

// What `answer` says of `object` with each key's value replaced by each
// of `wrongs` in turn.
template <class Answer>
QString eachValueWrong(const Json& object, std::initializer_list<Json> wrongs, Answer answer) {
    // Works on a fresh copy for each replacement, so just one value is wrong at a time. For
    // {"a":1} with the wrongs {} and "x", it asks twice and joins `a={}: ...` and `a="x": ...`
    // with " / ". An answer of no fault leaves nothing after the colon, and an object without keys
    // gives an empty string.
    QStringList out;
    for (const auto& [key, value] : object.items()) {
        for (const Json& wrong : wrongs) {
            Json changed = object;
            changed[key] = wrong;
            out << QString::fromStdString(key) + "=" + dumped(wrong) + ": " + answer(changed);
        }
    }
    return out.join(" / ");
}

using Forms = QList<std::pair<QString, QString>>;

}  // namespace

class TestRecordGolden : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // Filled in initTestCase; the helpers below that read or write rows must not run before that.
    db::Database _db;
    // A member, so it is built with the test object and the fake clock is in place before
    // initTestCase makes the forms. Forms that take the current time then come out the same on
    // every run.
    test::InstalledSeam<Clock> _clock{clockSeam(), std::make_shared<test::FakeClock>(kNow)};

    QString dbPath() const { return db::DatabaseHelper::getDbFilePath(); }

    // Every row of `table` as the file holds it: each column's storage
    // class and its SQL literal, in the table's order.
    QStringList storedRows(const QString& table) {
        // Reads the file through a connection of its own, so the result does not pass through the
        // conversions of _db. The part of a column's description before the first '|' is its name,
        // which goes into the SQL unquoted and so must be a plain identifier.
        test::RawSqlite raw(dbPath());
        QStringList columns;
        for (const QString& column : raw.columns(table)) columns << column.section('|', 0, 0);
        QStringList cells;
        // For a column named id this makes 'id=' || typeof(id) || ':' || quote(id), which reads
        // id=text:'p1' for a text value p1. quote() turns NULL into the word NULL; without it one
        // NULL column would make the whole concatenated row NULL. typeof() keeps an integer 1
        // apart from a real 1.0.
        for (const QString& c : columns) cells << "'" + c + "=' || typeof(" + c + ") || ':' || quote(" + c + ")";
        return raw.rows("SELECT " + cells.join(" || ' ' || ") + " FROM " + table + " ORDER BY id");
    }

    // Gives an empty row when the query does not settle or when it finds none or several rows.
    // Callers go on with that empty row, and the forms they make from it then differ from the
    // fixture.
    db::Row storedRow(const QString& table, const QString& id) {
        auto rows = _db.query("SELECT * FROM " + table + " WHERE id = ?", {db::Value(id.toStdString())});
        if (!test::waitSettled(rows) || rows.value().size() != 1) return db::Row();
        return rows.value().front();
    }

    // A query that does not settle gives a null Json, one without rows an empty array, so the
    // dumped forms read "null" and "[]" and the two cases stay apart.
    Json queried(const QString& sql) {
        auto rows = _db.query(sql);
        if (!test::waitSettled(rows)) return Json();
        Json out = Json::array();
        for (const auto& row : rows.value()) out.push_back(row);
        return out;
    }

    template <class R>
    void addRecord(Forms& forms, const QString& kind, const QString& variant, R record, const QString& table) {
        // toJson is taken both before and after the row is made, so a change that toDatabaseJson
        // makes to the record itself shows as a difference between the two forms. The record is
        // passed by value, which keeps such a change away from the caller.
        const QString at = kind + " " + variant + " ";
        forms.append({at + "toJson", dumped(record.toJson())});
        const Json row = record.toDatabaseJson();
        forms.append({at + "toDatabaseJson", dumpedSorted(row)});
        forms.append({at + "toJson after row", dumped(record.toJson())});
        auto written = _db.insertOrReplace(table, row);
        // A failed QVERIFY returns from this helper only: produced() goes on without the last two
        // forms of this record, and initTestCase counts as failed.
        QVERIFY(test::waitSettled(written));
        forms.append({at + "write", test::settledError(written)});
        // Goes through the table and back into the same form as "toJson", so whatever the columns
        // drop or normalise can be read off by comparing the two lines.
        forms.append({at + "read back toJson", dumped(R::fromJson(storedRow(table, record.id)).toJson())});
    }

    // The wire forms of a kind the LAN carries, from its stored row and
    // its JSON form, and the checks of a list element.
    template <class ToWire, class FromWire>
    void addWire(Forms& forms, const QString& kind, const QString& variant, const QString& table, const QString& id,
                 ToWire toWire, FromWire fromWire) {
        // Starts from the stored row, so addRecord must already have written this id to the table.
        const QString at = kind + " " + variant + " ";
        const Json wire = toWire(storedRow(table, id));
        forms.append({at + "toWire", dumped(wire)});
        forms.append({at + "rowFromWire", dumpedSorted(fromWire(wire, kPostedAtMs))});
        forms.append({at + "list element fault", lan::listElementFault(table, wire)});
        // The four wrongs are an object, a text, a number that is neither 0 nor 1, and null, so a
        // check on the type and a check on the range of a flag give separate answers.
        forms.append({at + "list element faults",
                      eachValueWrong(wire, {Json::object(), Json("x"), Json(2), Json(nullptr)},
                                     [&](const Json& changed) { return lan::listElementFault(table, changed); })});
        // Replaces one value at a time with an object and keeps the message of what fromWire
        // throws. A key whose value is not checked shows up with nothing after its colon.
        QStringList refusals;
        for (const auto& [key, value] : wire.items()) {
            Json changed = wire;
            changed[key] = Json::object();
            refusals << QString::fromStdString(key) + ": " + errorOf([&] { fromWire(changed, kPostedAtMs); });
        }
        // With every value wrong, the one message that comes back shows which check comes first,
        // so reordering the checks changes the fixture too.
        Json allWrong = wire;
        for (auto& [key, value] : allWrong.items()) value = Json::object();
        refusals << "all: " + errorOf([&] { fromWire(allWrong, kPostedAtMs); });
        forms.append({at + "rowFromWire refusals", refusals.join(" / ")});
    }

    template <class PostBody, class RowFromPost>
    void addPost(Forms& forms, const QString& kind, const QString& variant, const Json& jsonForm, PostBody postBody,
                 RowFromPost rowFromPost) {
        const QString at = kind + " " + variant + " ";
        const Json body = postBody(jsonForm, kPostedAtMs);
        forms.append({at + "postBody", dumped(body)});
        // Declared outside the lambda so that it outlives it. When rowFromPost throws, the
        // assignment does not happen and the next form shows a default row beside the error.
        db::Row row;
        forms.append({at + "rowFromPost error",
                      errorOf([&] { row = rowFromPost(body, lan::postedId(body), kPostedAtMs + 5); })});
        forms.append({at + "rowFromPost", dumpedSorted(row)});
        // Here the number is 2.5, so a field that takes whole numbers only can be told from one
        // that takes any number. The list starts with a single entry, the joined answers of
        // eachValueWrong, and the "all" case is added after it.
        QStringList refusals{eachValueWrong(body, {Json::object(), Json("x"), Json(2.5), Json(nullptr)},
                                            [&](const Json& changed) {
                                                // The id is the fixed "x1" instead of
                                                // lan::postedId(changed), because the replaced value
                                                // may be the id itself, and the refusal recorded
                                                // should be the one from rowFromPost.
                                                return errorOf(
                                                    [&] { rowFromPost(changed, QStringLiteral("x1"), kPostedAtMs); });
                                            })};
        // Every value wrong at once: the first refusal is the one answered.
        Json allWrong = body;
        for (auto& [key, value] : allWrong.items()) value = Json::object();
        refusals << "all: " + errorOf([&] { rowFromPost(allWrong, QStringLiteral("x1"), kPostedAtMs); });
        forms.append({at + "rowFromPost refusals", refusals.join(" / ")});
    }

    // The box a receptionist PC keeps its waiting forwards in, and the one
    // of refused edits, both holding the record bodies it posts.
    QString boxFileOf(const QString& name, const QString& text) {
        // The folder lies inside the test's temporary folder, and its path is also needed below to
        // find the file that the box wrote.
        const QString folder = _dir.filePath(QStringLiteral("boxes"));
        QDir().mkpath(folder);
        {
            // The inner block ends this function's hold on the box before its file is read. The
            // put has settled by then, so the bytes read include the entry.
            auto box = Box::open(name, folder);
            auto put = box->put(BoxKey(name), text);
            // Failures come back as plain words where the hex would stand, so they show up as a
            // difference in this one form and the other forms are still made.
            if (!test::waitSettled(put)) return QStringLiteral("not written");
        }
        QFile file(folder + "/" + name + Box::kFileExtension);
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("no file");
        // Hex, because the file's bytes need not be valid text, while the fixture keeps one line
        // of text for each form.
        return QString::fromLatin1(file.readAll().toHex());
    }

    // The order matters: the schema is read while the record tables are untouched, the records are
    // written next, and the wire forms and list queries come last because they read those rows
    // back. The order of the appends is also the order of the fixture's lines.
    Forms produced() {
        Forms forms;
        {
            // The block closes this second connection before the first write through _db.
            test::RawSqlite raw(dbPath());
            // rootpage is part of the form, so creating the same tables and indexes in another
            // order changes it even if their SQL stays the same.
            forms.append({"schema master", raw.rows("SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master "
                                                    "ORDER BY rowid")
                                               .join("\n")});
            for (const QString& table : raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"))
                forms.append({"schema columns " + table, raw.columns(table).join("\n")});
            forms.append({"schema version", raw.rows("PRAGMA user_version").join("\n")});
        }

        addRecord(forms, "patient", "full", fullPatient(), "patients");
        addRecord(forms, "patient", "defaults", withDefaults<Patient>("p0"), "patients");
        addRecord(forms, "appointment", "full", fullAppointment(), "appointments");
        addRecord(forms, "appointment", "defaults", withDefaults<Appointment>("a0"), "appointments");
        addRecord(forms, "doctor", "full", fullDoctor(), "doctors");
        addRecord(forms, "doctor", "defaults", withDefaults<Doctor>("d0"), "doctors");
        addRecord(forms, "expense", "full", fullExpense(), "expenses");
        addRecord(forms, "expense", "defaults", withDefaults<Expense>("e0"), "expenses");
        addRecord(forms, "labwork", "full", fullLabwork(), "labwork");
        addRecord(forms, "labwork", "defaults", withDefaults<Labwork>("l0"), "labwork");
        // Two rows per table, in id order, so the defaults row comes first: a0 before a1.
        for (const QString table : {"patients", "appointments", "doctors", "expenses", "labwork"})
            forms.append({"stored " + table, storedRows(table).join("\n")});

        // A user row as the accounts service writes it, for the user forms.
        auto user = _db.insertOrReplace("users", userRow());
        // The error is asked for only once the write has settled; otherwise fixed words take its
        // place.
        forms.append({"user write", test::waitSettled(user) ? test::settledError(user) : "not settled"});
        forms.append({"user toWire", dumped(lan::userToWire(storedRow("users", "u1")))});
        // Goes to the wire form and back, so the fixture shows which columns survive the trip and
        // which ones the receiving side fills in.
        forms.append({"user rowFromWire", dumpedSorted(lan::userRowFromWire(lan::userToWire(storedRow("users", "u1")),
                                                                            kPostedAtMs))});
        forms.append({"user loginReply", dumped(lan::loginReply("token", storedRow("users", "u1")))});
        forms.append({"user list element fault", lan::listElementFault("users", lan::userToWire(storedRow("users", "u1")))});

        // The functions are passed by pointer, so a kind is added by naming its table, its ids and
        // its two conversions. The ids must be those written by addRecord above.
        for (const auto& [variant, id] : {std::pair{"full", "p1"}, std::pair{"defaults", "p0"}})
            addWire(forms, "patient", variant, "patients", id, &lan::patientToWire, &lan::patientRowFromWire);
        for (const auto& [variant, id] : {std::pair{"full", "a1"}, std::pair{"defaults", "a0"}})
            addWire(forms, "appointment", variant, "appointments", id, &lan::appointmentToWire,
                    &lan::appointmentRowFromWire);
        for (const auto& [variant, id] : {std::pair{"full", "d1"}, std::pair{"defaults", "d0"}})
            addWire(forms, "doctor", variant, "doctors", id, &lan::doctorToWire, &lan::doctorRowFromWire);
        // Both the query's text and its result are kept. A reworded query that still finds the
        // same rows changes the first form only; a changed result shows in the second.
        forms.append({"patients list query", lan::patientListQuery()});
        forms.append({"patients list", dumped(queried(lan::patientListQuery()))});
        forms.append({"appointments list query", lan::appointmentListQuery()});
        forms.append({"appointments list", dumped(queried(lan::appointmentListQuery()))});

        // The bodies to post are made from fresh records, not from stored rows, so nothing that
        // the table normalises is in them.
        const Json patientFull = fullPatient().toJson();
        const Json patientDefaults = withDefaults<Patient>("p0").toJson();
        const Json appointmentFull = fullAppointment().toJson();
        const Json appointmentDefaults = withDefaults<Appointment>("a0").toJson();
        addPost(forms, "patient", "full", patientFull, &lan::patientPostBody, &lan::patientRowFromPost);
        addPost(forms, "patient", "defaults", patientDefaults, &lan::patientPostBody, &lan::patientRowFromPost);
        addPost(forms, "appointment", "full", appointmentFull, &lan::appointmentPostBody,
                &lan::appointmentRowFromPost);
        addPost(forms, "appointment", "defaults", appointmentDefaults, &lan::appointmentPostBody,
                &lan::appointmentRowFromPost);

        // A forward over the record as last received: only what changed.
        Json patientForward = lan::patientPostBody(patientFull, kPostedAtMs);
        // The base is the defaults record, posted one millisecond earlier, while the forward is
        // the full one. Fields set only in the full record therefore differ from the base and are
        // candidates for the changes, and the ids differ too, p1 against p0.
        patientForward[lan::kBaseKey] = lan::patientPostBody(patientDefaults, kPostedAtMs - 1);
        const auto patientChanges = lan::patientChangesOverBase(
            patientForward, lan::patientRowFromPost(patientForward, "p1", kPostedAtMs));
        // The result is optional; the word "none" keeps its absence apart from an empty set of
        // changes.
        forms.append({"patient changes over base", patientChanges ? dumpedSorted(*patientChanges) : "none"});
        Json appointmentForward = lan::appointmentPostBody(appointmentFull, kPostedAtMs);
        appointmentForward[lan::kBaseKey] = lan::appointmentPostBody(appointmentDefaults, kPostedAtMs - 1);
        const auto appointmentChanges = lan::appointmentChangesOverBase(
            appointmentForward, lan::appointmentRowFromPost(appointmentForward, "a1", kPostedAtMs));
        forms.append(
            {"appointment changes over base", appointmentChanges ? dumpedSorted(*appointmentChanges) : "none"});

        LanOutboxBox outbox;
        // The entries vary on purpose: the third body carries its base inside it, the others have
        // none, and the last entry ends in an empty text. The numbers 1, 0, 2 and 0 cover both
        // zero and other values.
        outbox.entries = {
            {"/patients", "patient Ann Smith", lan::patientPostBody(patientFull, kPostedAtMs), 1, "patient Ann (p1)"},
            {"/patients", "patient", lan::patientPostBody(patientDefaults, kPostedAtMs), 0, "patient (p0)"},
            {"/appointments", "appointment", appointmentForward, 2, "appointment (a1)"},
            {"/appointments", "appointment", lan::appointmentPostBody(appointmentDefaults, kPostedAtMs), 0, ""},
        };
        forms.append({"box lan_outbox", boxFileOf(LanOutboxBox::kBoxName, dumped(outbox.toJson()))});
        LanRefusedBox refused;
        // The first reason contains quote marks, which have to be escaped in the JSON text handed
        // to the box. The two times differ by one millisecond, so the entries can be told apart by
        // time.
        refused.entries = {
            {"patient Ann (p1)", kPostedAtMs, "\"gender\" must be 0 or 1", "/patients",
             lan::patientPostBody(patientFull, kPostedAtMs)},
            {"appointment (a0)", kPostedAtMs + 1, "patientId is required", "/appointments",
             lan::appointmentPostBody(appointmentDefaults, kPostedAtMs)},
        };
        forms.append({"box lan_refused", boxFileOf(LanRefusedBox::kBoxName, dumped(refused.toJson()))});
        return forms;
    }

    static QString goldenFile() { return QStringLiteral("records/record_forms.golden"); }

    // "label<TAB>text" per form; line breaks inside a text as "\n".
    static QByteArray encoded(const Forms& forms) {
        // Backslashes are doubled before line breaks are replaced. The other way round, the
        // backslash of a new "\n" would be doubled as well and would decode to a backslash and an
        // n. Labels are not escaped, so they must hold no tab or line break; a tab inside a text
        // is harmless, as decoded() splits at the first one.
        QByteArray out;
        for (const auto& [label, text] : forms) {
            QString line = text;
            line.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            out += (label + QLatin1Char('\t') + line + QLatin1Char('\n')).toUtf8();
        }
        return out;
    }

    static Forms decoded(const QByteArray& bytes) {
        Forms forms;
        for (const QByteArray& line : bytes.split('\n')) {
            // The file ends in a line break, so split() gives an empty last piece, which is not a
            // form.
            if (line.isEmpty()) continue;
            const qsizetype tab = line.indexOf('\t');
            const QString label = QString::fromUtf8(line.left(tab));
            const QString raw = QString::fromUtf8(line.mid(tab + 1));
            QString text;
            // Reads an escape as a pair and skips its second character. The three characters \\n
            // thus become a backslash and then a plain n, not a line break; replacing "\n" over
            // the whole text would get that wrong. A lone backslash at the end is kept as it is.
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (raw.at(i) == QLatin1Char('\\') && i + 1 < raw.size()) {
                    text += raw.at(i + 1) == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : raw.at(i + 1);
                    ++i;
                } else {
                    text += raw.at(i);
                }
            }
            forms.append({label, text});
        }
        return forms;
    }

    // Made once in initTestCase and only read afterwards, so all the tests look at the same run of
    // the code.
    Forms _produced;

private slots:
    void initTestCase() {
        QVERIFY(kInUtc);
        QVERIFY(_dir.isValid());
        // Folders and mode are set before the box store is prepared and the database opened, so
        // that their files go under the temporary folder.
        test::setAppSupportDir(_dir.filePath(QStringLiteral("support")));
        test::setDocumentsDir(_dir.filePath(QStringLiteral("documents")));
        test::setLanMode([] { return QStringLiteral("server"); });
        BoxStore::instance().prepare(_dir.filePath(QStringLiteral("kept")));
        auto opened = db::DatabaseHelper::database();
        QVERIFY(test::waitSettled(opened));
        QCOMPARE(test::settledError(opened), QString());
        _db = opened.value();
        _produced = produced();
        // In this mode the tests that follow compare the forms with the file just written from
        // them, so a pass says only that encoding and decoding agree.
        if (qEnvironmentVariableIntValue("KALVO_WRITE_GOLDEN") == 1) {
            QDir().mkpath(test::testDataPath(QStringLiteral("records")));
            QFile out(test::testDataPath(goldenFile()));
            // Truncate drops the old content, so a shorter fixture leaves no old lines at its end.
            // The file is closed at the end of this block, before a test reads it.
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(encoded(_produced));
        }
    }

    void cleanupTestCase() {
        // The boxes and the database are closed while their folders still exist; the temporary
        // folder goes later, with the test object.
        for (const QString& box : {LanOutboxBox::kBoxName, LanRefusedBox::kBoxName}) BoxStore::instance().close(box);
        db::DatabaseHelper::shutdown();
        test::setLanMode({});
        test::setAppSupportDir(QString());
        test::setDocumentsDir(QString());
    }

    // form() runs over the fixture's labels alone, so a newly produced form without a line there
    // would go unseen. Comparing the lists of labels catches that, and a changed order as well.
    void sameFormsAsTheFixture() {
        QStringList labels;
        for (const auto& form : _produced) labels << form.first;
        QStringList goldenLabels;
        for (const auto& form : decoded(test::readTestData(goldenFile()))) goldenLabels << form.first;
        QCOMPARE(labels, goldenLabels);
    }

    void form_data() {
        QTest::addColumn<QString>("produced");
        QTest::addColumn<QString>("golden");
        const Forms golden = decoded(test::readTestData(goldenFile()));
        for (const auto& [label, text] : golden) {
            // Stays in place when the fixture has a label that the code no longer produces, so
            // that row fails with readable words. The search does not stop at the first match, so
            // of two forms with the same label the later one would count; labels need to be
            // unique.
            QString now = QStringLiteral("(not produced)");
            for (const auto& form : _produced)
                if (form.first == label) now = form.second;
            QTest::newRow(qPrintable(label)) << now << text;
        }
    }

    void form() {
        QFETCH(QString, produced);
        QFETCH(QString, golden);
        QCOMPARE(produced, golden);
    }
};

KALVO_CORE_TEST_MAIN(TestRecordGolden)
#include "test_record_golden.moc"

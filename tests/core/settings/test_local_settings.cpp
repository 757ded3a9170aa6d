// Per-computer settings: defaults and their stored form, a restart with every
// key, typed reading, stored texts that fail the load, setters that change
// nothing, compaction of "settings_local" and a damaged settings box.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/box/box_frame.h"
#include "core/box/box_store.h"
#include "core/box/files_dir.h"
#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "support/console_capture.h"
#include "support/test_data.h"
#include "support/test_folders.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// The stored form of a fresh LocalSettings, kept as a fixture file.
QString defaultJson() {
    // Trimmed so that a line break at the end of the fixture does not spoil the exact text
    // comparisons.
    return QString::fromUtf8(test::readTestData(QStringLiteral("local_settings_default.json"))).trimmed();
}

// dump() without arguments gives compact text, the same form that is stored in the box, so results
// can be compared directly with box entries.
QString jsonText(const LocalSettings& s) { return QString::fromStdString(s.toJson().dump()); }

// key=value of every field that differs from its default, in table order.
QString differencesFromDefaults(const LocalSettings& s) {
    // Being const, this object cannot gain keys on lookup: each key that toJson() writes must be
    // present in the fixture. A new setting therefore has to be added there too.
    const LocalSettings::Json defaults = LocalSettings::Json::parse(defaultJson().toStdString());
    const LocalSettings::Json now = s.toJson();
    QStringList out;
    for (const auto& [key, value] : now.items()) {
        if (defaults[key] == value) continue;
        // Texts appear without quotes and other values as their JSON, for example
        // "selectedTheme=1,lanMode=client".
        out << QString::fromStdString(key) + "=" +
                   (value.is_string() ? QString::fromStdString(value.get<std::string>())
                                      : QString::fromStdString(value.dump()));
    }
    return out.join(',');
}

// The setters, each with a value different from the default.
struct SetterCase {
    // Becomes the name of the data row, so a failure shows which setter it concerns.
    const char* name;
    // With current true the setter receives the value the field already has and must do nothing;
    // with false it receives one that differs from the default.
    std::function<void(LocalSettings&, bool current)> call;
};
// Built once on first use. The data function passes on an index into this list, which stays valid
// because the list does not change afterwards.
const std::vector<SetterCase>& setterCases() {
    static const std::vector<SetterCase> cases = {
        {"setLanServerEnabled", [](LocalSettings& s, bool c) { s.setLanServerEnabled(c ? s.lanServerEnabled : false); }},
        {"setLanAutoDiscovery",
         [](LocalSettings& s, bool c) { s.setLanAutoDiscovery(c ? s.lanAutoDiscoveryEnabled : false); }},
        {"setDoctorsSeeOnlyOwn", [](LocalSettings& s, bool c) { s.setDoctorsSeeOnlyOwn(c ? s.doctorsSeeOnlyOwn : true); }},
        {"setLanDiscoveryStatus",
         [](LocalSettings& s, bool c) { s.setLanDiscoveryStatus(c ? s.lanDiscoveryStatus : "searching"); }},
        {"setLanDiscoveredHost",
         [](LocalSettings& s, bool c) { s.setLanDiscoveredHost(c ? s.lanDiscoveredHost : "192.168.1.20"); }},
        {"setLanManualHost", [](LocalSettings& s, bool c) { s.setLanManualHost(c ? s.lanManualHost : "192.168.1.30"); }},
        {"setPrescriptionBackgroundImage",
         [](LocalSettings& s, bool c) { s.setPrescriptionBackgroundImage(c ? s.prescriptionBackgroundImage : "/x.png"); }},
        {"setPrescriptionLayoutV2",
         [](LocalSettings& s, bool c) { s.setPrescriptionLayoutV2(c ? s.prescriptionLayoutV2 : "[]"); }},
        {"setLanMode", [](LocalSettings& s, bool c) {
             // This setter takes no value; it switches lanMode to "client", so the "current value"
             // case has to be arranged by hand.
             if (!c) return s.setLanMode();
             // Already a receptionist PC: nothing to do. Then back to the
             // object as it was, so the changing call can follow.
             s.lanMode = "client";
             s.setLanMode();
             // Assigning a field directly neither notifies nor writes, so this detour leaves the
             // notification count and the file untouched.
             s.lanMode = "server";
         }},
    };
    return cases;
}

}  // namespace

// All tests work on the one box "settings_local", so each needs its own documents folder, and the
// box must be closed before the next test opens it.
class TestLocalSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultsAndStoredForm();
    void survivesRestartWithEveryKey();
    void fromJsonReadsPresentKeys_data();
    void fromJsonReadsPresentKeys();
    void textThatIsNoObjectKeepsEveryDefault();
    void wrongTypeFailsWithEarlierFieldsApplied_data();
    void wrongTypeFailsWithEarlierFieldsApplied();
    void setterWithCurrentValueWritesNothing_data();
    void setterWithCurrentValueWritesNothing();
    void every61stWriteCompacts();
    void corruptedBoxKeepsFramesBeforeTheFirstBadOne();
    void showArchivedStartsOff();
    // Qt Test runs the slots in the order of declaration, so this one has to stay at the end.
    void globalInstance();

private:
    // Takes the complete bytes of the file, not a value, so that a test can also lay down damaged
    // frames. It must run before a LocalSettings is created.
    void storeRaw(const QByteArray& boxFile);
    // Worked out anew on each call, because filesDir() follows the documents folder that init()
    // replaces.
    QString boxPath() const { return QDir(filesDir()).filePath("settings_local.kvbox"); }
    std::unique_ptr<QTemporaryDir> _documents;
};

void TestLocalSettings::init() {
    _documents = std::make_unique<QTemporaryDir>();
    test::setDocumentsDir(_documents->path());
}

void TestLocalSettings::cleanup() {
    QVERIFY(test::runQueued());
    // Closes the box before its folder is deleted, so that the next LocalSettings reads the file
    // in the new folder and not the box left open here.
    BoxStore::instance().close(LocalSettings::kBoxName);
    test::setDocumentsDir(QString());
    _documents.reset();
}

// A box file as an earlier run (or damage) left it.
void TestLocalSettings::storeRaw(const QByteArray& boxFile) {
    // No box has been opened yet in this test, so the folder may not exist; mkpath also succeeds
    // when it does.
    QVERIFY(QDir().mkpath(filesDir()));
    QFile f(boxPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed when f goes out of scope, before the caller creates the
    // object that reads it.
    QCOMPARE(f.write(boxFile), boxFile.size());
}

void TestLocalSettings::defaultsAndStoredForm() {
    LocalSettings settings;
    QVERIFY(test::waitSettled(settings.ready()));
    QCOMPARE(test::settledError(settings.ready()), QString());
    QCOMPARE(settings.boxName(), QString("settings_local"));
    // Compares the whole text, so the order of the keys counts as well as their values.
    QCOMPARE(jsonText(settings), defaultJson());
    QCOMPARE(settings.selectedTheme, ThemeMode::light);

    // Written on the first notification, as the same text.
    settings.notifyAndPersist();
    QVERIFY(test::waitSettled(settings.writesDone()));
    // The stored entry is the full object, including the fields that still have their defaults.
    QCOMPARE(*settings.box().value()->get("settings_local"), defaultJson());
}

void TestLocalSettings::survivesRestartWithEveryKey() {
    // Declared outside the block because it has to outlive the first object.
    QString written;
    {
        LocalSettings first;
        QVERIFY(test::waitSettled(first.ready()));
        first.selectedLocale = 2;
        first.dateFormat = "MM/dd/yyyy";
        first.selectedTheme = ThemeMode::dark;
        // The three fields above were assigned directly, so they need this call to be saved. The
        // setters that follow save on their own.
        first.notifyAndPersist();
        first.setLanMode();
        first.setLanServerEnabled(false);
        first.setLanAutoDiscovery(false);
        first.setLanDiscoveryStatus("connected");
        first.setLanManualHost("192.168.1.30");
        first.setLanDiscoveredHost("192.168.1.20");
        first.setDoctorsSeeOnlyOwn(true);
        first.prescriptionTemplateLayout = R"([{"type":"clinic","enabled":false,"text":"Clinic"}])";
        first.notifyAndPersist();
        // The accented letter checks that text outside ASCII comes back unchanged from the file.
        first.setPrescriptionBackgroundImage(QString::fromUtf8("/home/médecin/fond.png"));
        first.setPrescriptionLayoutV2(R"([{"type":"patient","enabled":false,"x":25.5,"y":40.0,"fontSize":12.0,"width":110.0}])");
        // Writes are asynchronous; the object and its box may go only after the last one has
        // finished.
        QVERIFY(test::waitSettled(first.writesDone()));
        written = jsonText(first);
    }
    // Makes the second object load from the file and not from a box still held in memory.
    BoxStore::instance().close(LocalSettings::kBoxName);  // the program ends

    LocalSettings second;
    QVERIFY(test::waitSettled(second.ready()));
    QCOMPARE(test::settledError(second.ready()), QString());
    // Covers all keys at once, but a value that was already wrong when written would pass. The
    // single comparisons below therefore name the values that were set.
    QCOMPARE(jsonText(second), written);
    QCOMPARE(second.selectedLocale, 2);
    QCOMPARE(second.dateFormat, QString("MM/dd/yyyy"));
    QCOMPARE(second.selectedTheme, ThemeMode::dark);
    QCOMPARE(second.lanMode, QString("client"));
    QCOMPARE(second.lanServerEnabled, false);
    QCOMPARE(second.lanAutoDiscoveryEnabled, false);
    QCOMPARE(second.lanDiscoveryStatus, QString("connected"));
    QCOMPARE(second.lanManualHost, QString("192.168.1.30"));
    QCOMPARE(second.lanDiscoveredHost, QString("192.168.1.20"));
    QCOMPARE(second.doctorsSeeOnlyOwn, true);
    QCOMPARE(second.prescriptionTemplateLayout, QString(R"([{"type":"clinic","enabled":false,"text":"Clinic"}])"));
    QCOMPARE(second.prescriptionBackgroundImage, QString::fromUtf8("/home/médecin/fond.png"));
    QCOMPARE(second.prescriptionLayoutV2,
             QString(R"([{"type":"patient","enabled":false,"x":25.5,"y":40.0,"fontSize":12.0,"width":110.0}])"));
}

void TestLocalSettings::fromJsonReadsPresentKeys_data() {
    QTest::addColumn<QString>("stored");
    // The theme set before reading, which shows whether fromJson() keeps it or falls back to
    // light.
    QTest::addColumn<bool>("darkBefore");
    QTest::addColumn<QString>("expected");  // key=value of the fields that differ from the defaults

    QTest::newRow("theme 1 is dark") << R"({"selectedTheme":1})" << false << "selectedTheme=1";
    // The theme differs from the other fields: a missing key sets it to light instead of leaving
    // it as it was. Without that, selectedTheme=1 would appear in the result.
    QTest::newRow("missing theme is light, also when dark before") << R"({"selectedLocale":1})" << true
                                                                   << "selectedLocale=1";
    // A theme of the wrong type falls back to light without an error, whereas other fields fail on
    // a wrong type.
    QTest::newRow("theme as text is light") << R"({"selectedTheme":"1"})" << true << "";
    // Of the numbers tried here 1 means dark; 2 is accepted and read as light.
    QTest::newRow("theme 2 is light") << R"({"selectedTheme":2})" << true << "";
    QTest::newRow("missing date format keeps the default") << R"({"lanMode":"client"})" << false << "lanMode=client";
    QTest::newRow("unknown keys are ignored") << R"({"other":[1],"doctorsSeeOnlyOwn":true})" << false
                                              << "doctorsSeeOnlyOwn=true";
}

void TestLocalSettings::fromJsonReadsPresentKeys() {
    QFETCH(QString, stored);
    QFETCH(bool, darkBefore);
    QFETCH(QString, expected);
    LocalSettings settings;
    // The initial load has to be over, so that it cannot interfere with the values set below.
    QVERIFY(test::waitSettled(settings.ready()));
    settings.selectedTheme = darkBefore ? ThemeMode::dark : ThemeMode::light;
    // Called directly, without a stored entry, so this tests the reading of fields apart from the
    // box.
    settings.fromJson(LocalSettings::Json::parse(stored.toStdString()));
    QCOMPARE(differencesFromDefaults(settings), expected);
    // None of the rows contains dateFormat, so the default must survive in all of them.
    QCOMPARE(settings.dateFormat, QString("dd/MM/yyyy"));
}

void TestLocalSettings::textThatIsNoObjectKeepsEveryDefault() {
    // The list holds a real key and value, yet the load rejects it because the outermost value is
    // not an object.
    storeRaw(BoxFrameCodec::encode("settings_local", R"(["selectedLocale",2])"));
    LocalSettings settings;
    QVERIFY(test::waitSettled(settings.ready()));
    QCOMPARE(test::settledError(settings.ready()), QString("The stored value of settings_local is not a JSON object."));
    QCOMPARE(jsonText(settings), defaultJson());
}

void TestLocalSettings::wrongTypeFailsWithEarlierFieldsApplied_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("applied");  // the object's JSON text afterwards, as a diff from the defaults

    // Four valid fields that come before the faulty one. The text ends in a comma so that a row
    // can append its own fields and the closing brace.
    const QString head = R"({"selectedLocale":3,"dateFormat":"MM/dd/yyyy","selectedTheme":1,"lanMode":"client",)";
    // Reading stops at the first failure: the date format and the theme are valid here but are not
    // applied.
    QTest::newRow("first field") << R"({"selectedLocale":"3","dateFormat":"MM/dd/yyyy","selectedTheme":1})"
                                 << R"(Wrong type for "selectedLocale" in settings_local: expected an integer, found string.)"
                                 << "";
    // lanManualHost is valid too, but it is read after lanServerEnabled and so is missing from the
    // applied fields.
    QTest::newRow("middle field") << head + R"("lanServerEnabled":"yes","lanManualHost":"10.1.1.1"})"
                                  << R"(Wrong type for "lanServerEnabled" in settings_local: expected a flag, found string.)"
                                  << "selectedLocale=3,dateFormat=MM/dd/yyyy,selectedTheme=1,lanMode=client";
    // The layout is kept as text that contains JSON, so a real array is refused. As it is read
    // last, lanManualHost has been applied by then.
    QTest::newRow("last field") << head + R"("lanManualHost":"10.1.1.1","prescriptionLayoutV2":[]})"
                                << R"(Wrong type for "prescriptionLayoutV2" in settings_local: expected text, found array.)"
                                << "selectedLocale=3,dateFormat=MM/dd/yyyy,selectedTheme=1,lanMode=client,"
                                   "lanManualHost=10.1.1.1";
    // JSON written as 1.0 is parsed as a floating-point number, and it is refused although its
    // value is whole.
    QTest::newRow("fractional locale") << R"({"selectedLocale":1.0})"
                                       << R"(Wrong type for "selectedLocale" in settings_local: expected an integer, found number.)"
                                       << "";
    // Null is not the same as a missing key: a missing date format keeps the default, while null
    // fails the load.
    QTest::newRow("null text") << R"({"dateFormat":null})"
                               << R"(Wrong type for "dateFormat" in settings_local: expected text, found null.)"
                               << "";
}

void TestLocalSettings::wrongTypeFailsWithEarlierFieldsApplied() {
    QFETCH(QString, stored);
    QFETCH(QString, error);
    QFETCH(QString, applied);
    storeRaw(BoxFrameCodec::encode("settings_local", stored));
    LocalSettings settings;
    int notified = 0;
    settings.observe([&](LocalSettings* const&) { ++notified; });
    QVERIFY(test::waitSettled(settings.ready()));
    QCOMPARE(test::settledError(settings.ready()), error);
    // Fields read before the error keep their stored values; nothing is rolled back.
    QCOMPARE(differencesFromDefaults(settings), applied);
    QVERIFY(test::runQueued());
    // Observers are not told about a failed load, even when it has already changed some fields.
    QCOMPARE(notified, 0);
}

void TestLocalSettings::setterWithCurrentValueWritesNothing_data() {
    QTest::addColumn<int>("index");
    // The row carries an index because a std::function is not a ready-made type for a test data
    // column.
    for (size_t i = 0; i < setterCases().size(); ++i) QTest::newRow(setterCases()[i].name) << int(i);
}

void TestLocalSettings::setterWithCurrentValueWritesNothing() {
    QFETCH(int, index);
    const auto& setter = setterCases()[size_t(index)];
    LocalSettings settings;
    QVERIFY(test::waitSettled(settings.ready()));
    int notified = 0;
    settings.observe([&](LocalSettings* const&) { ++notified; });

    // Taken before both calls, to prove further down that the second one really changes the
    // object.
    const QString before = jsonText(settings);
    setter.call(settings, true);
    QVERIFY(test::runQueued());
    QCOMPARE(notified, 0);
    // Nothing is stored yet, so a single needless write would already make the file larger than 0.
    QCOMPARE(QFileInfo(boxPath()).size(), qint64(0));

    setter.call(settings, false);
    // Checks the table entry itself: if its value were equal to the default, the setter would
    // rightly do nothing and the checks below would fail for the wrong reason.
    QVERIFY(jsonText(settings) != before);
    QVERIFY(test::waitSettled(settings.writesDone()));
    // The first call added nothing, so the one notification belongs to the changing call.
    QTRY_COMPARE(notified, 1);
    QCOMPARE(*settings.box().value()->get("settings_local"), jsonText(settings));
}

void TestLocalSettings::every61stWriteCompacts() {
    LocalSettings settings;
    QVERIFY(test::waitSettled(settings.ready()));
    // Alternating values of one length: every frame has the same size.
    settings.setLanManualHost("host-0");
    QVERIFY(test::waitSettled(settings.writesDone()));
    // One frame is on file at this point, so its size becomes the unit for the checks in the loop.
    const qint64 frame = QFileInfo(boxPath()).size();
    QVERIFY(frame > 0);
    // Runs to write 184, which is the first write plus three full rounds of 61, so compaction is
    // seen three times.
    for (int write = 2; write <= 1 + 3 * 61; ++write) {
        // Odd writes give "host-0" and even ones "host-1". Since write 1 was "host-0", each call
        // changes the value; a repeated value would not be written and the count would slip.
        settings.setLanManualHost(write % 2 ? "host-0" : "host-1");
        // Waiting inside the loop lets the file size be checked after each single write.
        QVERIFY(test::waitSettled(settings.writesDone()));
        // Frames on file after this write: the first write made the key,
        // then every 61st write leaves one frame.
        const qint64 frames = (write - 1) % 61 == 0 ? 1 : (write - 1) % 61 + 1;
        // Write 2 leaves 2 frames and write 61 leaves 61. At write 62, (62 - 1) % 61 is 0, so the
        // file is back to one frame.
        QCOMPARE(QFileInfo(boxPath()).size(), frames * frame);
    }
    BoxStore::instance().close(LocalSettings::kBoxName);
    LocalSettings reopened;
    QVERIFY(test::waitSettled(reopened.ready()));
    // The last write was number 184, an even one, so the value that survives the final compaction
    // is "host-1".
    QCOMPARE(reopened.lanManualHost, QString("host-1"));
}

void TestLocalSettings::corruptedBoxKeepsFramesBeforeTheFirstBadOne() {
    const QByteArray good = BoxFrameCodec::encode("settings_local", R"({"selectedLocale":3,"lanManualHost":"a"})");
    QByteArray damaged = BoxFrameCodec::encode("settings_local", R"({"selectedLocale":4})");
    // Changes one byte but not the length, so the frame after it still starts where it should and
    // is intact in itself.
    damaged[10] = 'X';
    const QByteArray later = BoxFrameCodec::encode("settings_local", R"({"selectedLocale":1})");
    storeRaw(good + damaged + later);

    // Must exist before the settings object, because the recovery message is printed while the box
    // opens.
    test::ConsoleCapture console;
    LocalSettings settings;
    QVERIFY(test::waitSettled(settings.ready()));
    // Recovery is not a failure: ready settles without an error and the load uses what was kept.
    QCOMPARE(test::settledError(settings.ready()), QString());
    QCOMPARE(console.lines(), QStringList{"Recovering corrupted box."});
    // The value is 3, from the first frame. The third frame is intact and holds 1, but it is given
    // up together with the damaged one before it.
    QCOMPARE(settings.selectedLocale, 3);
    QCOMPARE(settings.lanManualHost, QString("a"));
    // The file itself has been cut back to the good frame, so the bad bytes will not be met again
    // at the next start.
    QCOMPARE(QFileInfo(boxPath()).size(), qint64(good.size()));

    // The program goes on: the next change lands right after the good frame.
    settings.setLanManualHost("b");
    QVERIFY(test::waitSettled(settings.writesDone()));
    QFile f(boxPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compares the exact bytes: the first frame unchanged, directly followed by one with the whole
    // object, now with locale 3 and host "b".
    QCOMPARE(f.readAll(), good + BoxFrameCodec::encode("settings_local", jsonText(settings)));
}

void TestLocalSettings::showArchivedStartsOff() {
    QCOMPARE(showArchived().call(), false);
    // Repeated calls return the same object, so a change made through one caller is visible to the
    // others.
    QCOMPARE(&showArchived(), &showArchived());
}

// Last: the global keeps its box open for the rest of the run.
void TestLocalSettings::globalInstance() {
    LocalSettings& settings = localSettings();
    QCOMPARE(&settings, &localSettings());
    QVERIFY(test::waitSettled(settings.ready()));
    QCOMPARE(test::settledError(settings.ready()), QString());
    // The lock file lies in the folder that init() set for this test, which shows that the global
    // has opened its box there.
    QVERIFY(QFile::exists(QDir(filesDir()).filePath("settings_local.lock")));
}

KALVO_CORE_TEST_MAIN(TestLocalSettings)
#include "test_local_settings.moc"

// The real program under a temporary home, asked to end by SIGTERM or
// SIGINT once it has started: it ends through its clean quit (the event
// loop ends, the database worker drains and closes the file) with status
// 0, rather than being killed by the signal.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "core/box/box_frame.h"
#include "core/box/files_dir.h"
#include "core/settings/local_settings.h"
#include "database/raw_sqlite.h"
#include "support/test_folders.h"
#include "support/test_main.h"

class TestQuitSignals : public QObject {
    Q_OBJECT

    // The program's own LAN host would listen on every address and send its
    // beacon to the broadcast address: the settings it finds have it off.
    static void keepTheLanHostOff(const QString& home) {
        const QString documents = QDir(home).filePath("Documents");
        kalvo::test::setDocumentsDir(documents);
        const QString file = kalvo::boxFilePath(kalvo::LocalSettings::kBoxName);
        kalvo::test::setDocumentsDir(QString());
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        const QByteArray box =
            kalvo::BoxFrameCodec::encode(kalvo::LocalSettings::kBoxName, R"({"lanServerEnabled":false})");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(box), box.size());
    }

private slots:
    void signalEndsTheProgramCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalEndsTheProgramCleanly() {
        QFETCH(int, signal);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.remove(name);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        keepTheLanHostOff(home.path());

        QProcess kalvo;
        kalvo.setProcessEnvironment(environment);
        kalvo.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&kalvo, &QProcess::readyRead, this, [&] { output += kalvo.readAll(); });
        kalvo.start(KALVO_BINARY, {});
        QVERIFY2(kalvo.waitForStarted(10000), qPrintable(kalvo.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("=== OFFLINE SETUP INITIALIZE COMPLETE ==="), 30000);

        ::kill(pid_t(kalvo.processId()), signal);
        QVERIFY(kalvo.waitForFinished(30000));
        output += kalvo.readAll();
        QCOMPARE(kalvo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kalvo.exitCode(), 0);
        QVERIFY2(output.contains("Asked to end by a signal; quitting"), output.constData());
        QVERIFY2(!output.contains("LAN host UDP beacon started"), output.constData());
        QVERIFY2(!output.contains("LAN host HTTP server started"), output.constData());

        // The file was closed whole: no journal left behind, nothing damaged.
        const QString database = home.filePath(".local/share/Kalvo/Kalvo/database/kalvo_clinic.db");
        QVERIFY(QFile::exists(database));
        QVERIFY(!QFile::exists(database + "-journal"));
        kalvo::test::RawSqlite raw(database);
        QCOMPARE(raw.rows("PRAGMA quick_check"), QStringList{"ok"});
    }
};

KALVO_CORE_TEST_MAIN(TestQuitSignals)
#include "test_quit_signals.moc"

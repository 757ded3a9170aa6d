// The whole start-up over a per-computer settings file that cannot be
// loaded: the message names the file and why; closing it ends with a
// non-zero status and leaves the file alone; starting with default
// settings keeps the bad file beside it under another name and opens the
// window with this computer's defaults.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "app/startup/startup_failure.h"
#include "app/startup/startup_services.h"
#include "core/box/box_frame.h"
#include "core/box/files_dir.h"
#include "core/settings/local_settings.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/temporary_home.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

QMessageBox* shownFailureBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "startupFailure" && w->isVisible()) return qobject_cast<QMessageBox*>(w);
    return nullptr;
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestSettingsStartup : public QObject {
    Q_OBJECT

    test::TemporaryHome _home;

private slots:
    void unreadableSettingsAreNamedAndCanBeSetAside() {
        // Three fields apply before the fourth, of the wrong kind, stops the load.
        QVERIFY(QDir().mkpath(filesDir()));
        const QString file = boxFilePath(LocalSettings::kBoxName);
        const QByteArray bad = BoxFrameCodec::encode(
            LocalSettings::kBoxName, R"({"selectedLocale":2,"dateFormat":"MM/dd/yyyy","selectedTheme":1,"lanServerEnabled":"yes"})");
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bad), bad.size());
        }

        QList<int> exits;
        // Start-up goes no further than this computer's settings.
        KalvoStartup::Options options;
        options.services = std::make_shared<SettingsOnlyStartup>();
        options.lanMode = [] { return QStringLiteral("server"); };
        options.exit = [&](int code) { exits << code; };
        {
            // Declined: the program ends with an error and the file stays.
            KalvoStartup startup(options);
            const Pending<void> started = startup.start();
            QVERIFY(test::waitSettled(started));
            QVERIFY(started.hasError());
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = shownFailureBox()) != nullptr);
            QVERIFY2(box->text().contains("The settings of this computer could not be loaded."), qPrintable(box->text()));
            QVERIFY2(box->text().contains("File: " + file), qPrintable(box->text()));
            QVERIFY2(box->text().contains(R"(Wrong type for "lanServerEnabled")"), qPrintable(box->text()));
            QVERIFY(box->findChild<QPushButton*>("startWithDefaults"));
            box->button(QMessageBox::Close)->click();
            QCOMPARE(exits, QList<int>{1});
            QCOMPARE(contentsOf(file), bad);
            QVERIFY(!startup.window());
        }
        exits.clear();

        // Accepted: the file is kept aside, named for the moment, and the
        // window opens.
        test::InstalledSeam<Clock> clock(clockSeam(),
                                         std::make_shared<test::FakeClock>(QDateTime(QDate(2025, 3, 12), QTime(9, 30, 5))));
        KalvoStartup startup(options);
        QVERIFY(test::waitSettled(startup.start()));
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = shownFailureBox()) != nullptr);
        auto* defaults = box->findChild<QPushButton*>("startWithDefaults");
        QVERIFY(defaults);
        if (const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(box->grab().save(dir + "/settings_unreadable.png"));
        QCOMPARE(defaults->text(), StartupFailure::kStartWithDefaults);
        defaults->click();
        QTRY_VERIFY(startup.window());
        QVERIFY(exits.isEmpty());
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());

        const QStringList kept = QDir(filesDir()).entryList({"settings_local.kvbox.bad-*"}, QDir::Files);
        QCOMPARE(kept, QStringList{"settings_local.kvbox.bad-20250312-093005"});
        QCOMPARE(contentsOf(QDir(filesDir()).filePath(kept.first())), bad);
        QVERIFY(test::waitSettled(localSettings().ready()));
        QVERIFY(!localSettings().ready().hasError());
        QCOMPARE(localSettings().selectedLocale, 0);
        QCOMPARE(localSettings().dateFormat, QString("dd/MM/yyyy"));
        QCOMPARE(localSettings().selectedTheme, ThemeMode::light);
        // The new file takes what is changed from now on.
        localSettings().selectedLocale = 1;
        localSettings().notifyAndPersist();
        QVERIFY(test::waitSettled(localSettings().writesDone()));
        QVERIFY(contentsOf(file).contains(R"("selectedLocale":1)"));
    }
};

KALVO_UI_TEST_MAIN(TestSettingsStartup)
#include "test_settings_startup.moc"

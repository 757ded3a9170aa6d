// The backups card over a real backup service and clinic on disk: what it
// shows, the two file dialogs and how they are asked, a created backup and
// its copy, a backup that cannot be made, restores that work and fail, and
// cancelled dialogs.
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "common_widgets/content_dialog.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/service_item.h"
#include "features/settings/backups_settings.h"
#include "services/backups/backup_fixture.h"
#include "services/backups/zip_archive.h"
#include "support/fake_file_dialogs.h"
#include "support/log_capture.h"
#include "support/ui_test_main.h"

using namespace kalvo;
using test::BackupClinic;

// Drives the backups card with real mouse clicks while scripted file dialogs answer in place of
// the user, then checks the closing dialog, the files on disk and the service's history. A test
// sets the fake's answer, clicks a button, and calls dialogShown, which waits for the result,
// reads it and closes it. Clinic, service, dialogs and card are made anew by init and taken down
// by cleanup, so history and call counts start from nothing. Only the folder for chosen files is
// shared by the whole run.
class TestBackupsCard : public QObject {
    Q_OBJECT
    std::unique_ptr<BackupClinic> _clinic;
    std::unique_ptr<LocalBackupService> _service;
    std::unique_ptr<BackupsSettings> _card;
    // Answers set here after the seam is installed still reach the card, and the same object
    // records what the card asked for.
    test::FakeFileDialogs _dialogs;
    std::unique_ptr<test::InstalledSeam<FileDialogs>> _dialogsSeam;
    // Lives as long as the test object, so files from earlier tests remain; a test that expects a
    // file to be absent needs a name no other test writes.
    QTemporaryDir _chosen;  // where the user saves copies

    // Buttons are found by object name, so a name changed in the card must be changed here too.
    void click(const char* name) { QTest::mouseClick(_card->findChild<QPushButton*>(name), Qt::LeftButton); }
    // The title and text of the dialog the action ends in, once it is shown.
    QStringList dialogShown() {
        // The work ends some time after the click, hence the wait. A timeout gives an empty list,
        // which fails the caller's comparison, and callers that use value(0) get an empty string
        // instead of an index out of range.
        if (!QTest::qWaitFor([this] { return _card->dialog() && _card->dialog()->isVisible(); }, 20000)) return {};
        ContentDialog* dialog = _card->dialog();
        QString body;
        // The content is either the label itself or a widget with a label inside.
        if (auto* label = qobject_cast<QLabel*>(dialog->content())) body = label->text();
        else if (auto* inner = dialog->content()->findChild<QLabel*>()) body = inner->text();
        // Copied before closeWith, so the result does not depend on the dialog outliving its
        // closing.
        const QStringList shown{dialog->titleLabel()->text(), body};
        const auto buttons = dialog->findChildren<QPushButton*>();
        // QVERIFY cannot be used in a function that returns a value, so a failed check comes back
        // as a marker text that matches no expected dialog.
        if (buttons.size() != 1 || buttons.front()->text() != "Close") return {"wrong buttons"};
        dialog->closeWith(QDialog::Accepted);
        if (!test::runQueued()) return {"deliveries still queued"};
        return shown;
    }
    // No dialog comes: everything queued has run and none is open.
    bool noDialog() { return test::runQueued() && !_card->dialog(); }

private slots:
    void init() {
        _clinic = std::make_unique<BackupClinic>();
        _clinic->fill();
        _service = std::make_unique<LocalBackupService>();
        // A new fake drops the previous test's answers and counts; the cancelled case relies on
        // having no answer set.
        _dialogs = test::FakeFileDialogs();
        _dialogsSeam = std::make_unique<test::InstalledSeam<FileDialogs>>(fileDialogsSeam(), _dialogs);
        _card = std::make_unique<BackupsSettings>(*_service);
        _card->resize(700, 500);
        _card->show();
    }
    void cleanup() {
        // The card goes first because it was built on the service, which is destroyed further
        // down.
        _card.reset();
        // As the program does on its way out: a backup a test left running
        // ends before its clinic goes.
        QVERIFY(test::waitSettled(_service->finishRunning(), 30000));
        // Runs what the finished backup queued while the service and the clinic still exist.
        QVERIFY(test::runQueued());
        _dialogsSeam.reset();
        _service.reset();
        _clinic.reset();
    }

    void showsItsTextsOpen() {
        QVERIFY(_card->card()->isExpanded());
        auto* bar = _card->findChild<InfoBar*>("backupsInformation");
        QCOMPARE(bar->title(), QStringLiteral("Backup Information"));
        QCOMPARE(bar->severity(), InfoBar::Severity::info);
        QCOMPARE(_card->findChild<QPushButton*>("backupsCreateNew")->text(), QStringLiteral("Create new"));
        QCOMPARE(_card->findChild<QPushButton*>("backupsRestore")->text(), QStringLiteral("Restore backup"));
        QStringList lines;
        for (auto* label : _card->findChildren<QLabel*>()) lines << label->text();
        QVERIFY(lines.contains("Backups are stored as files on your computer. They include:"));
        QVERIFY(lines.contains(QString::fromUtf8("• Images and documents")));
    }

    void createNewSavesACopyWhereChosen_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("stored");
        QTest::newRow("kalvobackup") << "friday.kalvobackup" << "friday.kalvobackup";
        // The choice of zip affects only the user's copy: friday.zip is saved where chosen, while
        // the clinic's own archive becomes friday.kalvobackup.
        QTest::newRow("zip") << "friday.zip" << "friday.kalvobackup";
    }
    void createNewSavesACopyWhereChosen() {
        QFETCH(QString, fileName);
        QFETCH(QString, stored);
        const QString chosen = _chosen.path() + "/" + fileName;
        // Puts a file in the way, so the byte comparison below passes only if the copy replaces
        // it.
        test::writeBytes(chosen, "an older file of that name");
        _dialogs.saveAnswer = chosen;
        click("backupsCreateNew");
        QCOMPARE(dialogShown(), (QStringList{"Backup Created", "Backup file saved to:\n" + chosen}));
        QCOMPARE(_dialogs.title, QStringLiteral("Save Backup File"));
        QVERIFY(QRegularExpression("^kalvo_backup_[0-9]+\\.kalvobackup$").match(_dialogs.suggestedName).hasMatch());
        QCOMPARE(_dialogs.extensions, (QStringList{"kalvobackup", "zip"}));
        const QString archive = _clinic->backups() + "/" + stored;
        QCOMPARE(test::fileBytes(chosen), test::fileBytes(archive));
        QCOMPARE(_service->history().size(), size_t(1));
        QCOMPARE(_service->history().front().description, QStringLiteral("Manual backup from settings"));
        QVERIFY(!_service->history().front().isAutomatic);
    }

    void savingOverTheArchiveItselfKeepsIt() {
        // The archive takes its name from the chosen file, so here source and target of the copy
        // are one path. Removing the target before copying would destroy the only archive.
        const QString chosen = _clinic->backups() + "/itself.kalvobackup";
        _dialogs.saveAnswer = chosen;
        click("backupsCreateNew");
        QCOMPARE(dialogShown().value(0), QStringLiteral("Backup Created"));
        QVERIFY(QFileInfo(chosen).size() > 0);
        // Reading an entry name shows that the file is still a readable archive and not merely
        // non-empty.
        QCOMPARE(zipEntryNames(chosen).value(0), QStringLiteral("backup_metadata.json"));
    }

    void aBackupThatCannotBeMadeShowsTheError() {
        // The database is closed before its file is deleted, so no open connection still holds it
        // when the backup looks for it.
        test::settledVoid(db::DatabaseHelper::close());
        QFile::remove(_clinic->databaseFile());
        const QString chosen = _chosen.path() + "/none.kalvobackup";
        _dialogs.saveAnswer = chosen;
        click("backupsCreateNew");
        const QStringList shown = dialogShown();
        QCOMPARE(shown.value(0), QStringLiteral("Error"));
        // The cause the service logged, not a sentence that hides it.
        QCOMPARE(shown.value(1), QStringLiteral("Failed to create backup: Database file not found"));
        QVERIFY(!QFileInfo::exists(chosen));
    }

    void restoreShowsItsOutcome_data() {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a backup") << true
                                  << QStringList{"Restore Successful",
                                                 "Data has been restored. Please restart the application."};
        QTest::newRow("not a backup") << false
                                      << QStringList{"Restore Failed", "Failed to restore data from backup."};
    }
    void restoreShowsItsOutcome() {
        QFETCH(bool, backup);
        QFETCH(QStringList, shown);
        QString path = _chosen.path() + "/notes.zip";
        if (backup) {
            // Made before the third patient is added below, so restoring it brings the count from
            // 3 back to 2; the file that is no archive leaves it at 3.
            path = test::settledValue(_service->createBackup(QStringLiteral("old")))->filePath;
        } else {
            test::writeBytes(path, "not an archive");
        }
        _clinic->addPatient(QStringLiteral("p3"), QStringLiteral("Cid"));
        _dialogs.openAnswer = path;
        test::LogCapture log;
        click("backupsRestore");
        QCOMPARE(dialogShown(), shown);
        QCOMPARE(_dialogs.title, QStringLiteral("Select Backup File to Restore"));
        QCOMPARE(_dialogs.extensions, (QStringList{"zip", "kalvobackup"}));
        // The size is read again after the restore, so this also needs the selected file to be
        // left in place at its old size.
        QVERIFY(log.containsPlain("Selected backup file for restore: " + path + " (Size: " +
                                  QString::number(QFileInfo(path).size()) + " bytes)"));
        // Only a backup takes the clinic back to before the new patient.
        QCOMPARE(_clinic->patientTitles().size(), backup ? 2 : 3);
    }

    void aFileThatVanishedIsAnError() {
        // Never created. A missing file ends in "Error" with a cause, unlike an existing file that
        // is no backup, which ends in "Restore Failed".
        _dialogs.openAnswer = _chosen.path() + "/gone.kalvobackup";
        click("backupsRestore");
        const QStringList shown = dialogShown();
        QCOMPARE(shown.value(0), QStringLiteral("Error"));
        QVERIFY(shown.value(1).startsWith("Failed to restore backup: "));
    }

    void cancelledDialogsChangeNothing() {
        click("backupsCreateNew");
        click("backupsRestore");
        QVERIFY(noDialog());
        // One call each proves that both clicks reached their dialogs, so the absence of a backup
        // comes from cancelling and not from a dead button.
        QCOMPARE(_dialogs.saveCalls, 1);
        QCOMPARE(_dialogs.openCalls, 1);
        QVERIFY(_service->history().empty());
        QCOMPARE(QDir(_clinic->backups()).entryList(QDir::Files), QStringList());
    }
};

KALVO_UI_TEST_MAIN(TestBackupsCard)
#include "test_backups_card.moc"

/*
 * Turns a start-up exception into text for the user and a message box that decides how the program
 * goes on. The error is rethrown locally to find its type, once to choose the wording and once to
 * decide whether default settings may be offered. Database errors are worded further by their
 * SQLite code. The box's finished signal then leads either to the restart callback or to the exit
 * callback, not to both.
 */
#include "app/startup/startup_failure.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <sqlite3.h>

#include "app/startup/main_window_setup.h"
#include "core/box/box_file_lock.h"
#include "core/box/box_load_error.h"
#include "core/database/database_error.h"
#include "core/settings/local_settings.h"
#include "utils/logger.h"

namespace kalvo {

namespace {

// What went wrong with the clinic database, and what the user can do.
struct DatabaseTrouble {
    QString what;
    // Written without a full stop, because databaseMessage() continues the sentence with ", then
    // start Kalvo again."
    QString remedy;
};

DatabaseTrouble databaseTrouble(int code) {
    // SQLite's extended result codes keep the primary code in the low byte. SQLITE_BUSY_SNAPSHOT
    // is 517, and 517 & 0xff is 5, which is SQLITE_BUSY, so every variant of a code gets the same
    // advice.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {QStringLiteral("The clinic database is locked by another program."),
                QStringLiteral("Close the program that is using the file")};
    case SQLITE_NOTADB:
        return {QStringLiteral("The clinic database file is not a database."),
                QStringLiteral("Put the clinic's database file back, or restore a backup")};
    case SQLITE_CORRUPT:
        return {QStringLiteral("The clinic database file is damaged."), QStringLiteral("Restore a backup")};
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return {QStringLiteral("The clinic database file cannot be written."),
                QStringLiteral("Allow this account to write the file and its folder")};
    case SQLITE_FULL:
        return {QStringLiteral("The disk that holds the clinic database is full."),
                QStringLiteral("Free some space on the disk")};
    default:
        return {QStringLiteral("The clinic database could not be opened."), QStringLiteral("Put the cause right")};
    }
}

QString databaseMessage(const db::DatabaseFileError& e) {
    const DatabaseTrouble trouble = databaseTrouble(e.code());
    return "Kalvo cannot use its clinic database and will close.\n\n" + trouble.what + "\n\nFile: " + e.path() +
           "\nSQLite's reason: " + e.message() +
           "\n\nThe file has been left as it is, and no new clinic is set up over it. " + trouble.remedy +
           ", then start Kalvo again.";
}

QString settingsMessage(const BoxLoadError& e) {
    return "The settings of this computer could not be loaded.\n\nFile: " + e.path() + "\nReason: " + e.message() +
           "\n\nKalvo can start with default settings for this computer (language, theme, network role, "
           "prescription layout). The unreadable file is then kept beside it under the name " +
           QFileInfo(e.path()).fileName() + ".bad-<date and time>.";
}

}  // namespace

QString StartupFailure::message(const std::exception_ptr& error) {
    try {
        // A null pointer throws nothing and falls through to the general sentence at the end, as
        // does an exception of a type not caught by name.
        if (error) std::rethrow_exception(error);
    } catch (const BoxLockedError&) {
        return kAlreadyRunning;
    } catch (const db::DatabaseFileError& e) {
        return databaseMessage(e);
    } catch (const BoxLoadError& e) {
        // Only the settings box gets the text that describes starting with defaults. Another box
        // that fails to load is named by its reason and path, with no such choice;
        // offersDefaultSettings() makes the same comparison, and the two must stay in step.
        if (e.boxName() == LocalSettings::kBoxName) return settingsMessage(e);
        return "Kalvo could not start: " + e.message() + "\nFile: " + e.path();
    } catch (...) {
    }
    return QStringLiteral("Kalvo could not start: ") + errorText(error);
}

bool StartupFailure::offersDefaultSettings(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BoxLockedError&) {
        // Being locked means another copy holds the files, so setting the settings aside is not
        // offered. The test comes before BoxLoadError so that a lock error cannot be taken for a
        // load error.
        return false;
    } catch (const BoxLoadError& e) {
        return e.boxName() == LocalSettings::kBoxName;
    } catch (...) {
    }
    return false;
}

QMessageBox* StartupFailure::report(const std::exception_ptr& error, std::function<void(int)> exit,
                                    std::function<void()> startWithDefaults) {
    const QString text = message(error);
    logger(QStringLiteral("Start-up stopped: ") + errorText(error));
    // The box is the only window: closing it must end with our status.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    auto* box = new QMessageBox(QMessageBox::Critical, MainWindowSetup::kTitle, text, QMessageBox::Close);
    box->setObjectName(QStringLiteral("startupFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Stays null when no choice is offered, and the finished handler then goes straight to the
    // exit path.
    QPushButton* defaults = nullptr;
    if (startWithDefaults && offersDefaultSettings(error)) {
        defaults = box->addButton(kStartWithDefaults, QMessageBox::AcceptRole);
        defaults->setObjectName(QStringLiteral("startWithDefaults"));
        box->setDefaultButton(defaults);
    }
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, defaults, exit = std::move(exit), startWithDefaults = std::move(startWithDefaults)](int) {
                         // The clicked button is compared, not the result number. Closing the box
                         // by its Close button or the Escape key therefore ends in exit(1).
                         if (defaults && box->clickedButton() == defaults) {
                             startWithDefaults();
                             return;
                         }
                         if (exit) exit(kExitCode);
                     });
    // Returns without waiting for an answer, so the caller gets the box while it is still open and
    // must not keep the pointer past its closing.
    box->open();
    return box;
}

}  // namespace kalvo

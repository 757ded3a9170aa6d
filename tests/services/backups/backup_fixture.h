// A small clinic on disk for backup tests: a temporary home with the real
// database file holding a few patients, a photo folder with patient and
// appointment photos and thumbnails, a fixed clock, and helpers that read
// trees and rows back.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>

#include "core/box/box_store.h"
#include "core/database/database_helper.h"
#include "services/backups/local_backup_service.h"
#include "services/photos/local_file_storage.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/temporary_home.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

namespace kalvo::test {

// Every file under `folder` by its relative path, with its bytes.
inline QMap<QString, QByteArray> treeBytes(const QString& folder) {
    // A QMap is ordered by path, so two trees can be compared with ==, whatever order the file
    // system lists them in.
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Aborts the run, because a skipped file would look like one missing from the tree.
        if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
        tree.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return tree;
}

// A file that cannot be opened gives the same empty result as an empty file; use QFile::exists
// where the difference matters.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing folders, replaces an existing file and aborts if not all bytes could be written,
// so a test does not start from half-made data.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// For results that must succeed: it waits up to timeoutMs and aborts with the error's text on a
// failure or a timeout. Tests that expect an error have to look at the Pending themselves.
template <class T>
T settledValue(const Pending<T>& pending, int timeoutMs = 20000) {
    if (!waitSettled(pending, timeoutMs)) qFatal("result never settled");
    if (pending.hasError()) qFatal("failed: %s", qPrintable(errorText(pending.error())));
    return pending.value();
}

inline void settledVoid(const Pending<void>& pending, int timeoutMs = 20000) {
    if (!waitSettled(pending, timeoutMs)) qFatal("result never settled");
    if (pending.hasError()) qFatal("failed: %s", qPrintable(errorText(pending.error())));
}

// The time stamps are fixed at 1, so rows made here do not depend on the clock.
inline db::Row patientRow(const QString& id, const QString& title) {
    return {{"id", id.toStdString()}, {"title", title.toStdString()}, {"birth", 1990}, {"gender", 0},
            {"created_at", 1}, {"updated_at", 1}};
}

// Member order matters: clock is built before _clockSeam installs it, and is destroyed after the
// seam. The destructor's body runs before any member goes, so the box is closed while the
// temporary home still exists.
class BackupClinic {
public:
    // 10:00 local time on a fixed day.
    static QDateTime startTime() { return QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)); }

    BackupClinic() : _clockSeam(clockSeam(), clock) {
        // The clock reads `now` at each call, so a test moves time forward by assigning to that
        // member. The lambda holds `this`, which ties it to this object.
        clock.answer = [this] { return now; };
        // Reset here and again in the destructor, so that no storage set up for another test's
        // home is carried over.
        localFileStorage().reset();
    }
    ~BackupClinic() {
        BoxStore::instance().close(LocalBackupService::kBoxName);
        localFileStorage().reset();
    }

    FakeClock clock;
    QDateTime now = startTime();

    QString documents() const { return _home.documents(); }
    QString photos() const { return QDir(_home.documents()).filePath(LocalFileStorage::kFolderName); }
    QString backups() const { return QDir(_home.documents()).filePath(LocalBackupService::kFolderName); }
    QString databaseFolder() const { return QFileInfo(_home.databaseFile()).absolutePath(); }
    QString databaseFile() const { return _home.databaseFile(); }

    db::Database database() { return settledValue(db::DatabaseHelper::database()); }
    void addPatient(const QString& id, const QString& title) {
        settledValue(database().insert(QStringLiteral("patients"), patientRow(id, title)));
    }
    // Sorted by id so that the result can be compared with a fixed list: after fill() it is Ann,
    // Bob.
    QStringList patientTitles() {
        QStringList titles;
        for (const auto& row : settledValue(database().query(QStringLiteral("SELECT title FROM patients ORDER BY id"))))
            titles << QString::fromStdString(row.at("title").get<std::string>());
        return titles;
    }

    // Two patients, a patient photo, an appointment photo and their thumbnails.
    void fill() {
        addPatient(QStringLiteral("p1"), QStringLiteral("Ann"));
        addPatient(QStringLiteral("p2"), QStringLiteral("Bob"));
        // The length is passed explicitly and must follow the literal: four escaped bytes and ten
        // letters make 14.
        writeBytes(photos() + "/patients/p1/face_1a2b3c4d.jpg", QByteArray("\xFF\xD8\xFF\xE0jpeg-bytes", 14));
        writeBytes(photos() + "/appointments/a1/xray_5e6f7a8b.png", QByteArray("\x89PNG\r\n\x1A\npng-bytes", 17));
        // The thumbnails of both kinds share one folder and are named "thumb_" plus the photo's
        // file name.
        writeBytes(photos() + "/thumbnails/thumb_face_1a2b3c4d.jpg", QByteArray("\xFF\xD8thumb", 7));
        writeBytes(photos() + "/thumbnails/thumb_xray_5e6f7a8b.png", QByteArray("\x89PNGthumb", 9));
    }

private:
    TemporaryHome _home;
    InstalledSeam<Clock> _clockSeam;
};

}  // namespace kalvo::test

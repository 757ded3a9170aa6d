// Backup and restore of a clinic with 200 MB of photos in 2,000 files and a
// 50 MB database, each timed beside `zip -0 -r` and `unzip` of the same
// files; the peak memory after a half-size and a full-size round, which
// must not grow with the archive; an archive of 70,000 entries, which needs
// Zip64 records; and the largest gap of a 20 ms timer on
// the user-interface thread while a backup and a restore run. The data is
// made in a temporary folder that is removed at the end. The figures go to
// standard error, the program's log to standard output: send the log to
// /dev/null, since writing it to a busy disk can stall any thread.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "bench_runs.h"
#include "bench_seams.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "services/backups/local_backup_service.h"
#include "services/backups/zip_archive.h"
#include "services/photos/local_file_storage.h"

using namespace kalvo;

namespace {

constexpr int kPhotoBytes = 100 * 1024;
constexpr int kRows = 10'000;
constexpr int kNoteBytes = 5 * 1024;

qint64 peakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

template <class T>
T wait(const Pending<T>& pending) {
    while (!pending.isSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return pending.value();
}
void waitVoid(const Pending<void>& pending) {
    while (!pending.isSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Photos look like JPEG files: random bytes, which nothing compresses.
void makePhotos(const QString& photos, int first, int count) {
    QByteArray bytes(kPhotoBytes, Qt::Uninitialized);
    for (int i = first; i < first + count; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), kPhotoBytes / 4);
        const QString folder = photos + "/appointments/a" + QString::number(i / 10);
        QDir().mkpath(folder);
        QFile file(folder + "/photo_" + QString::number(i) + ".jpg");
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write photos");
    }
}

void makeDatabase() {
    db::Database database = wait(db::DatabaseHelper::database());
    waitVoid(database.transaction([](db::DbTransaction& t) {
        std::string note;
        for (int i = 0; i < kRows; ++i) {
            note.assign(kNoteBytes, 'a');
            for (char& c : note) c = char('a' + QRandomGenerator::global()->bounded(26));
            t.insert(QStringLiteral("patients"), {{"id", QString("p%1").arg(i).toStdString()}, {"title", "Patient"},
                                                   {"birth", 1990}, {"gender", 0}, {"notes", note},
                                                   {"created_at", 1}, {"updated_at", 1}});
        }
    }));
}

double timedProcessMs(const QString& program, const QStringList& args, const QString& dir) {
    QProcess process;
    process.setWorkingDirectory(dir);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (is it installed?)\n", qPrintable(program));
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The largest gap between two ticks of a 20 ms timer while `pending` runs.
template <class T>
std::pair<T, double> watching(const Pending<T>& pending, double& elapsedMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, largest = 0;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        largest = std::max(largest, now - last);
        last = now;
    });
    probe.start();
    T value = wait(pending);
    elapsedMs = double(clock.nsecsElapsed()) / 1e6;
    largest = std::max(largest, clock.elapsed() - last);
    return {value, double(largest)};
}

void round(LocalBackupService& service, const QString& folder, const QString& label) {
    double backupMs = 0, restoreMs = 0;
    const auto [made, backupGap] = watching(service.createBackup(QStringLiteral("bench_") + label), backupMs);
    if (!made) qFatal("the backup failed");
    const qint64 afterBackup = peakRssKb();
    const auto [restored, restoreGap] = watching(service.restoreBackup(made->filePath), restoreMs);
    if (!restored) qFatal("the restore failed");
    const qint64 afterRestore = peakRssKb();

    // The same files with the standard tools.
    const QString zipFile = folder + "/compare.zip";
    const double zipMs = timedProcessMs(QStringLiteral("zip"), {"-q", "-0", "-r", zipFile, "kalvo_files", "database"}, folder);
    const QString unzipped = folder + "/unzipped";
    const double unzipMs = timedProcessMs(QStringLiteral("unzip"), {"-q", "-o", zipFile, "-d", unzipped}, folder);
    QFile::remove(zipFile);
    QDir(unzipped).removeRecursively();

    std::fprintf(stderr, "%s: archive %.1f MB\n", qPrintable(label), double(made->size) / 1e6);
    std::fprintf(stderr, "  backup   %8.0f ms   zip -0 -r %8.0f ms   ratio %.2f   largest timer gap %.0f ms\n", backupMs,
                zipMs, zipMs > 0 ? backupMs / zipMs : 0.0, backupGap);
    std::fprintf(stderr, "  restore  %8.0f ms   unzip     %8.0f ms   ratio %.2f   largest timer gap %.0f ms\n", restoreMs,
                unzipMs, unzipMs > 0 ? restoreMs / unzipMs : 0.0, restoreGap);
    std::fprintf(stderr, "  peak RSS after backup %lld KB, after restore %lld KB\n", afterBackup, afterRestore);
    service.deleteBackup(made->filePath);
}

// More entries than a ZIP file without Zip64 records can count.
void zip64Round(const QString& folder) {
    constexpr int kEntries = 70'000;
    const QString archive = folder + "/many.zip";
    QElapsedTimer timer;
    timer.start();
    {
        ZipWriter zip(archive);
        for (int i = 0; i < kEntries; ++i)
            zip.addBytes("files/many/" + QString::number(i) + ".txt", QByteArray::number(i), ZipWriter::Method::store);
        zip.finish();
    }
    const double writeMs = double(timer.nsecsElapsed()) / 1e6;
    const QString out = folder + "/many";
    QDir().mkpath(out);
    timer.restart();
    const ExtractReport report = extractZip(archive, out);
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    const bool same = report.entryNames.size() == kEntries &&
                      QFile(out + "/files/many/69999.txt").open(QIODevice::ReadOnly);
    std::fprintf(stderr, "zip64: %d entries written in %.0f ms, extracted in %.0f ms: %s\n", kEntries, writeMs, readMs,
                 same ? "all back" : "MISSING ENTRIES");
    QFile::remove(archive);
    QDir(out).removeRecursively();
}

}  // namespace

int main(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    QTemporaryDir scratch(QDir::tempPath() + "/kalvo_bench_backups_XXXXXX");
    if (!scratch.isValid()) return 1;
    bench::installBenchSeams(scratch.path());
    const QString photos = scratch.path() + "/" + LocalFileStorage::kFolderName;
    localFileStorage().initialize();

    makeDatabase();
    makePhotos(photos, 0, 1000);
    std::fprintf(stderr, "made a %.1f MB database and 1,000 photos of %d KB\n",
                double(QFileInfo(db::DatabaseHelper::getDbFilePath()).size()) / 1e6, kPhotoBytes / 1024);
    const qint64 baseline = peakRssKb();
    std::fprintf(stderr, "peak RSS before the first backup %lld KB\n", baseline);

    LocalBackupService service;
    service.autoBackupEnabled = false;
    waitVoid(service.ready());
    round(service, scratch.path(), QStringLiteral("half (1,000 photos)"));
    makePhotos(photos, 1000, 1000);
    round(service, scratch.path(), QStringLiteral("full (2,000 photos)"));

    zip64Round(scratch.path());
    db::DatabaseHelper::shutdown();
    return 0;
}

// The ZIP side of backups, over libzip. Writing streams every file from
// disk when the archive is finished (no file is held in memory) into a
// temporary file beside the target that takes the target's name only once
// it is complete, so a failed archive leaves no partial file. Entries past
// 65,535 or 4 GiB get Zip64 records. Reading extracts entry by entry in
// chunks and refuses any entry name that could land outside its folder.
// Both run on any thread and log nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct zip;

namespace kalvo {

class ZipWriter {
public:
    enum class Method { store, deflate };

    // Opens `archivePath` for writing; an existing file there is replaced
    // only when finish() succeeds. Throws KalvoError on failure.
    explicit ZipWriter(const QString& archivePath);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `entryName` uses "/" between folders. The file is read at finish().
    void addFile(const QString& entryName, const QString& path, Method method);
    void addBytes(const QString& entryName, const QByteArray& bytes, Method method);
    // Hears the fraction written while finish() runs (on its thread).
    void setProgress(std::function<void(double)> progress);
    // Writes every entry and the central directory, then the file takes
    // its name. Throws KalvoError, leaving nothing at the path.
    void finish();

private:
    void setMethod(long long index, Method method, const QString& entryName);
    [[noreturn]] void fail(const QString& what);

    zip* _zip = nullptr;
    QString _path;
    std::function<void(double)> _progress;
};

// Whether photos of this file name are already compressed, so deflating
// them would only cost time.
bool isCompressedImage(const QString& fileName);

// Whether `entryName` is a relative path whose every step is a plain name:
// no "..", ".", empty step, drive ("C:"), backslash or leading "/".
bool isSafeEntryName(const QString& entryName);

struct ExtractReport {
    QStringList entryNames;  // in archive order
};

// Extracts every entry of `archivePath` into the existing folder `target`.
// An unsafe name stops the extraction with a KalvoError that names it,
// before anything of that entry is written. `onEntry` (may be empty) hears
// each entry name before it is extracted.
ExtractReport extractZip(const QString& archivePath, const QString& target,
                         const std::function<void(const QString&)>& onEntry = {});

// The entry names of an archive, in archive order. Throws KalvoError.
QStringList zipEntryNames(const QString& archivePath);

}  // namespace kalvo

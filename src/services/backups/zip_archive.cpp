/*
 * Writes and unpacks ZIP archives through libzip and turns its errors into KalvoError. A ZipWriter
 * only queues entries; their data is read and written inside finish(), so source files must stay
 * in place until then. A libzip failure in one of its calls goes through fail(), which closes the
 * writer for good. Reading goes through ReadArchive, which owns the libzip handle: extractZip
 * checks a name, makes its folder and lets extractEntry copy the data in chunks.
 */
#include "services/backups/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include "core/errors.h"
#include "services/backups/durable_files.h"
#include "utils/path_component.h"
#include "utils/paths.h"

namespace kalvo {

namespace {

// A failed zip_open leaves no archive to ask, so the message is built from the bare code. The text
// belongs to the error object and is copied before zip_error_fini.
QString openErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Closes a reading archive whatever happens.
struct ReadArchive {
    zip_t* archive = nullptr;
    // A throw here skips the destructor, so zip_discard never gets a null handle. ZIP_CHECKCONS
    // makes the opening fail when the archive's own records disagree.
    explicit ReadArchive(const QString& path) {
        int code = 0;
        archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!archive) throw KalvoError("Cannot read the archive " + path + ": " + openErrorText(code));
    }
    ~ReadArchive() { zip_discard(archive); }
    ReadArchive(const ReadArchive&) = delete;
    ReadArchive& operator=(const ReadArchive&) = delete;

    qint64 count() const { return zip_get_num_entries(archive, 0); }
    QString name(qint64 index) const {
        const char* raw = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!raw) throw KalvoError("Cannot read an entry name: " + QString::fromUtf8(zip_strerror(archive)));
        return QString::fromUtf8(raw);
    }
};

struct EntryFile {
    zip_file_t* file;
    explicit EntryFile(zip_file_t* f) : file(f) {}
    ~EntryFile() {
        if (file) zip_fclose(file);
    }
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;
};

constexpr qint64 kChunk = 1 << 20;

// Closes a file written to whatever happens.
struct OutFile {
    int fd = -1;
    explicit OutFile(const QString& path) {
        // The clinic's data: readable by this user alone from the start.
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) throw KalvoError("Cannot write " + path + ": " + QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~OutFile() {
        if (fd >= 0) ::close(fd);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
};

void extractEntry(zip_t* archive, qint64 index, const QString& entryName, const QString& targetPath) {
    OutFile out(targetPath);
    EntryFile entry(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!entry.file) throw KalvoError("Cannot read " + entryName + ": " + QString::fromUtf8(zip_strerror(archive)));
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t got = zip_fread(entry.file, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0)
            throw KalvoError("Cannot read " + entryName + ": " +
                             QString::fromUtf8(zip_error_strerror(zip_file_get_error(entry.file))));
        // Zero marks the end of the entry. libzip compares the checksum when the end is reached,
        // so the loop has to run this far; a mismatch comes back as a negative count.
        if (got == 0) break;
        // Unbuffered, so the reason of a failed write is the system's own.
        durable::writeAll(out.fd, buffer.constData(), got, targetPath);
    }
    // Closed by hand because a late write error may show only here, and the destructor ignores the
    // result. The descriptor is forgotten before the throw, or the destructor would close a number
    // that may by then belong to another file.
    const int closed = ::close(out.fd);
    out.fd = -1;
    if (closed != 0) throw KalvoError("Cannot write " + targetPath + ": " + QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

ZipWriter::ZipWriter(const QString& archivePath) : _path(archivePath) {
    int code = 0;
    _zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!_zip) throw KalvoError("Cannot create the archive " + archivePath + ": " + openErrorText(code));
}

ZipWriter::~ZipWriter() {
    // Not finished: the temporary file is dropped and the target untouched.
    if (_zip) zip_discard(_zip);
}

// The reason is copied first, since its text goes away with the archive. Clearing _zip keeps the
// destructor from discarding twice and makes later public calls throw instead of using a dead
// handle.
void ZipWriter::fail(const QString& what) {
    const QString reason = QString::fromUtf8(zip_strerror(_zip));
    zip_discard(_zip);
    _zip = nullptr;
    throw KalvoError(what + ": " + reason);
}

void ZipWriter::setMethod(long long index, Method method, const QString& entryName) {
    // Level 1: most of the saving for a fraction of the default level's time.
    const int rc = method == Method::store ? zip_set_file_compression(_zip, zip_uint64_t(index), ZIP_CM_STORE, 0)
                                           : zip_set_file_compression(_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    if (rc != 0) fail("Cannot set the compression of " + entryName);
}

void ZipWriter::addFile(const QString& entryName, const QString& path, Method method) {
    if (!_zip) throw KalvoError(QStringLiteral("The archive is closed"));
    zip_source_t* source = zip_source_file(_zip, QFile::encodeName(path).constData(), 0, -1);
    if (!source) fail("Cannot add " + path);
    const zip_int64_t index =
        zip_file_add(_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // After a success the archive owns the source. After a failure it is still ours and must be
    // freed before fail() throws.
    if (index < 0) {
        zip_source_free(source);
        fail("Cannot add " + entryName);
    }
    setMethod(index, method, entryName);
}

void ZipWriter::addBytes(const QString& entryName, const QByteArray& bytes, Method method) {
    if (!_zip) throw KalvoError(QStringLiteral("The archive is closed"));
    // libzip frees the copy once the archive is written.
    void* copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
    // At least one byte was asked for, because malloc(0) may return null and an empty entry would
    // then look like a lack of memory.
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // The last argument hands the copy to the source, which releases it with free(), so it must
    // come from malloc. From here on, freeing the source frees the copy too; only the branch
    // without a source calls std::free itself.
    zip_source_t* source = zip_source_buffer(_zip, copy, zip_uint64_t(bytes.size()), 1);
    if (!source) {
        std::free(copy);
        fail("Cannot add " + entryName);
    }
    const zip_int64_t index =
        zip_file_add(_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        fail("Cannot add " + entryName);
    }
    setMethod(index, method, entryName);
}

void ZipWriter::setProgress(std::function<void(double)> progress) {
    if (!_zip) throw KalvoError(QStringLiteral("The archive is closed"));
    _progress = std::move(progress);
    auto call = [](zip_t*, double fraction, void* state) { (*static_cast<std::function<void(double)>*>(state))(fraction); };
    // libzip keeps the address of _progress, so the member must not move before the archive is
    // closed; the deleted copy operations see to that. The 0.01 asks for a call about once per
    // percent.
    if (zip_register_progress_callback_with_state(_zip, 0.01, call, nullptr, &_progress) != 0)
        fail(QStringLiteral("Cannot follow the writing of the archive"));
}

void ZipWriter::finish() {
    if (!_zip) throw KalvoError(QStringLiteral("The archive is closed"));
    // A failed zip_close leaves the archive open, so fail() can still read its error and discard
    // it. After a success libzip has freed the handle, and it is only forgotten here.
    if (zip_close(_zip) != 0) fail("Cannot write the archive " + _path);
    _zip = nullptr;
    // For an archive without entries libzip reports success but leaves no file, so finishing an
    // empty archive ends in this error.
    if (!QFileInfo(_path).isFile()) throw KalvoError("Failed to create zip file at " + _path);
}

// Goes by the last suffix alone, in any case: "scan.JPG" counts, "scan.jpg.bak" does not.
bool isCompressedImage(const QString& fileName) {
    static const QStringList kinds = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                      QStringLiteral("heif")};
    return kinds.contains(QFileInfo(fileName).suffix().toLower());
}

bool isSafeEntryName(const QString& entryName) {
    QString name = entryName;
    // Just one closing slash is dropped: "photos/7/" is checked as "photos" and "7", "/" becomes
    // empty and is refused, and "a//" keeps an empty last step for the loop to judge.
    if (name.endsWith(QLatin1Char('/'))) name.chop(1);  // a folder entry
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return false;
    const QStringList steps = name.split(QLatin1Char('/'));
    for (const QString& step : steps) {
        if (!isPlainPathComponent(step)) return false;
    }
    return true;
}

// Entries unpacked before an error stay in the target; nothing here removes them. A refused name
// is also passed to `onEntry`, since that call comes before the check.
ExtractReport extractZip(const QString& archivePath, const QString& target,
                         const std::function<void(const QString&)>& onEntry) {
    ReadArchive archive(archivePath);
    const QString root = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    ExtractReport report;
    const qint64 count = archive.count();
    if (count < 0) throw KalvoError("Cannot read the archive " + archivePath);
    for (qint64 i = 0; i < count; ++i) {
        const QString name = archive.name(i);
        if (onEntry) onEntry(name);
        // cleanPath resolves the steps: with the root "/r/s", the name "../x" becomes "/r/x",
        // which lies outside. It also drops a closing slash, so the folder test further down looks
        // at the name instead.
        const QString targetPath = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (!isSafeEntryName(name) || !isPathInside(targetPath, root))
            throw KalvoError("Refused the archive entry \"" + name + "\": it would be written outside " + root);
        report.entryNames << name;
        if (name.endsWith(QLatin1Char('/'))) {
            if (!paths::makePrivatePath(targetPath)) throw KalvoError("Cannot create " + targetPath);
            continue;
        }
        if (!paths::makePrivatePath(QFileInfo(targetPath).absolutePath()))
            throw KalvoError("Cannot create " + QFileInfo(targetPath).absolutePath());
        extractEntry(archive.archive, i, name, targetPath);
    }
    return report;
}

// Names come back as the archive gives them, without the checks of extractZip, so they are not yet
// fit to be used as paths.
QStringList zipEntryNames(const QString& archivePath) {
    ReadArchive archive(archivePath);
    QStringList names;
    for (qint64 i = 0; i < archive.count(); ++i) names << archive.name(i);
    return names;
}

}  // namespace kalvo

/*
 * Keeps a map in memory and mirrors it in an append-only file. Opening takes the lock, settles
 * which of the box file and a leftover compaction file counts, and replays the frames into the
 * map, which alone answers reads. Writes append at _end, update the map and may then set off a
 * compaction. _entries, _end and _obsolete have to agree with the file at the end of each
 * operation: an entry's offset and length locate its live frame, and compaction copies exactly
 * those bytes.
 */
#include "core/box/box.h"

#include <QDir>
#include <algorithm>
#include <cstdio>

#include "core/box/box_frame.h"
#include "utils/logger.h"
#include "utils/paths.h"

namespace kalvo {

namespace {

// The work has already run when this returns; a throw from it reaches the caller as a failed
// Pending, not as an exception.
template <class F>
Pending<void> settleWith(F work) {
    try {
        work();
        return Pending<void>::resolved();
    } catch (...) {
        return Pending<void>::failed(std::current_exception());
    }
}

// Boxes hold accounts and sessions: readable by this user alone.
constexpr QFile::Permissions kFilePermissions = QFile::ReadOwner | QFile::WriteOwner;

bool renameReplacing(const QString& from, const QString& to) {
    // POSIX rename replaces the target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

// Unbuffered, so a write's result already tells whether the system took the bytes, which the
// rollback in writeEntries depends on. ReadWrite does not truncate, so the compacted frames stay.
bool DiskCompactionFiles::reopen(QFile& file) { return file.open(QIODevice::ReadWrite | QIODevice::Unbuffered); }

bool DiskCompactionFiles::replace(const QString& from, const QString& to) { return renameReplacing(from, to); }

namespace {
Seam<BoxCompactionFiles> compactionSlot(QStringLiteral("box compaction files"), [] {
    return std::shared_ptr<BoxCompactionFiles>(std::make_shared<DiskCompactionFiles>());
});
}  // namespace

Seam<BoxCompactionFiles>& boxCompactionSeam() { return compactionSlot; }

Box::Box(QString name, QString folder, BoxFileLock lock)
    : _name(std::move(name)), _folder(std::move(folder)), _lock(std::move(lock)) {}

// Also runs when open() throws halfway: _file starts as an unopened QFile, not null, so closing it
// is harmless.
Box::~Box() { close(); }

QString Box::pathWith(const QString& extension) const { return QDir(_folder).filePath(_name + extension); }
QString Box::filePath() const { return pathWith(kFileExtension); }
QString Box::compactionFilePath() const { return pathWith(kCompactionExtension); }
QString Box::lockFilePath() const { return pathWith(kLockExtension); }

std::shared_ptr<Box> Box::open(const QString& name, const QString& folder) {
    QString dir = folder;
    if (dir.endsWith(QLatin1Char('\\'))) dir.chop(1);
    if (!paths::makePrivatePath(dir.isEmpty() ? QStringLiteral(".") : dir))
        throw KalvoError("Could not create the folder " + dir + " for box \"" + name + "\".");

    // The lock comes first, so a second process never touches the files of a
    // box that is open (and perhaps being compacted) elsewhere.
    auto lock = BoxFileLock::acquire(QDir(dir).filePath(name + kLockExtension), name);
    // The constructor is private, which rules out make_shared. From here the box owns the lock, so
    // a throw below releases it through the destructor.
    std::shared_ptr<Box> box(new Box(name, dir, std::move(lock)));

    const QString boxPath = box->filePath();
    const QString compactPath = box->compactionFilePath();
    // With both files present the rename never happened: the box file is still whole, while the
    // compaction file may be half written.
    if (QFile::exists(boxPath)) {
        if (QFile::exists(compactPath) && !QFile::remove(compactPath))
            throw KalvoError("Could not remove the leftover compaction file " + compactPath + ".");
    } else if (QFile::exists(compactPath)) {
        // The compaction file is the only copy left. It has to get the box's name before openFile,
        // which would otherwise create an empty box beside it.
        consolePrint(QStringLiteral("Restoring compacted file."));
        if (!renameReplacing(compactPath, boxPath))
            throw KalvoError("Could not restore the compacted file " + compactPath + ".");
    }
    box->openFile();
    box->readFrames();
    return box;
}

void Box::openFile() {
    _file = std::make_unique<QFile>(filePath());
    if (!_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered, kFilePermissions))
        throw KalvoError("Could not open box file " + filePath() + ": " + _file->errorString());
    _end = _file->size();
}

// Replays the file in order, so the last frame of a key wins. Writing "a" = "1" and then "a" = "2"
// gives two 17-byte frames: the entry ends up at offset 17 and _obsolete at 1.
void Box::readFrames() {
    if (!_file->seek(0)) throw KalvoError("Could not read box file " + filePath() + ": " + _file->errorString());
    const QByteArray bytes = _file->readAll();
    // readAll reports an error only by returning less. Without this check a short read would look
    // like a damaged tail and good frames would be cut off below.
    if (bytes.size() != _end)
        throw KalvoError("Could not read box file " + filePath() + ": " + _file->errorString());

    qint64 offset = 0;
    while (offset < bytes.size()) {
        auto frame = BoxFrameCodec::decode(bytes, offset);
        // Past a damaged frame the next boundary is unknown, so reading stops here and the rest is
        // dropped.
        if (!frame) break;
        auto it = _entries.find(frame->key);
        if (frame->value) {
            if (it != _entries.end()) {
                ++_obsolete;
                it->second = Entry{*frame->value, offset, frame->length};
            } else {
                _entries.emplace(frame->key, Entry{*frame->value, offset, frame->length});
            }
        } else if (it != _entries.end()) {
            // Counts the frame the deletion ends, not the deletion itself; a deletion of an
            // unknown key changes nothing.
            ++_obsolete;
            _entries.erase(it);
        }
        offset += frame->length;
    }
    if (offset < bytes.size()) {
        consolePrint(QStringLiteral("Recovering corrupted box."));
        // The damaged tail must go before anything is appended: frames written behind it would
        // never be reached at the next open.
        if (!_file->resize(offset))
            throw KalvoError("Could not recover box file " + filePath() + ": " + _file->errorString());
        _end = offset;
    }
}

std::optional<QString> Box::get(const BoxKey& key) const {
    auto it = _entries.find(key);
    if (it == _entries.end()) return std::nullopt;
    return it->second.value;
}

QStringList Box::values() const {
    QStringList out;
    out.reserve(qsizetype(_entries.size()));
    for (const auto& [key, entry] : _entries) out << entry.value;
    return out;
}

std::vector<BoxKey> Box::keys() const {
    std::vector<BoxKey> out;
    out.reserve(_entries.size());
    for (const auto& [key, entry] : _entries) out.push_back(key);
    return out;
}

void Box::ensureOpen() const {
    if (!isOpen()) throw KalvoError("The box \"" + _name + "\" is closed.");
}

Pending<void> Box::put(const BoxKey& key, const QString& value) { return putAll({{key, value}}); }

Pending<void> Box::putAll(const BoxEntries& entries) {
    return settleWith([&] {
        writeEntries(entries);
        // The frames are in the file, so the write has succeeded. A failed
        // compaction leaves the old file in use; the next write that finds
        // the file still due tries again.
        try {
            compactIfNeeded();
        } catch (...) {
            logger("Could not compact box \"" + _name + "\", will try again later: " +
                   errorText(std::current_exception()));
        }
    });
}

void Box::writeEntries(const BoxEntries& entries) {
    ensureOpen();
    if (entries.empty()) return;

    // Encode first: a key that cannot be written changes nothing.
    QByteArray block;
    // One length per entry, at the same index, so offsets can be worked out before anything is
    // written.
    std::vector<quint32> lengths;
    lengths.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        const QByteArray frame = BoxFrameCodec::encode(key, value);
        lengths.push_back(quint32(frame.size()));
        block.append(frame);
    }

    // Apply in memory, remembering what each key held before.
    const qint64 oldEnd = _end;
    const int oldObsolete = _obsolete;
    // One record per entry in call order, even when a key occurs twice; the rollback relies on
    // that order.
    std::vector<std::pair<BoxKey, std::optional<Entry>>> before;
    before.reserve(entries.size());
    qint64 offset = oldEnd;
    // A key given twice makes its own first frame obsolete. With the end at 100 and two 17-byte
    // frames for one new key, the entry moves from 100 to 117 and _obsolete rises by 1.
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, value] = entries[i];
        auto it = _entries.find(key);
        if (it != _entries.end()) {
            before.emplace_back(key, it->second);
            ++_obsolete;
            it->second = Entry{value, offset, lengths[i]};
        } else {
            before.emplace_back(key, std::nullopt);
            _entries.emplace(key, Entry{value, offset, lengths[i]});
        }
        offset += lengths[i];
    }

    // The seek is needed because reading or an earlier operation may have left the position
    // elsewhere. A partial write counts as a failure too.
    const bool written = _file->seek(oldEnd) && _file->write(block) == block.size();
    if (!written) {
        // Taken before the resize and seek below, which can replace the file's error text.
        const QString reason = _file->errorString();
        // Cut off whatever part of the block reached the file, so no frame of
        // a failed call can come back at the next open.
        _file->resize(oldEnd);
        _file->seek(oldEnd);
        // Newest first, so a repeated key ends at its oldest state. For a new key given twice the
        // records are "absent" and then the first entry; going forwards would leave that first
        // entry in the map.
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            if (it->second)
                _entries.insert_or_assign(it->first, *it->second);
            else
                _entries.erase(it->first);
        }
        _obsolete = oldObsolete;
        _end = oldEnd;
        throw KalvoError("Could not write to box \"" + _name + "\": " + reason);
    }
    _end = oldEnd + block.size();
}

// Both limits must be passed: 61 obsolete frames compact a box of 400 keys (15 % is 60), but a box
// of 500 keys waits for the 76th.
void Box::compactIfNeeded() {
    if (_obsolete > kCompactionMinObsolete && _obsolete > kCompactionObsoleteRatio * double(_entries.size()))
        compactNow();
}

Pending<void> Box::compact() {
    return settleWith([this] {
        ensureOpen();
        if (_obsolete > 0) compactNow();
    });
}

void Box::compactNow() {
    // Pointers into the map stay valid because nothing is inserted or erased until the new offsets
    // are stored. An empty map yields an empty file.
    std::vector<std::pair<const BoxKey*, Entry*>> live;
    live.reserve(_entries.size());
    for (auto& [key, entry] : _entries) live.emplace_back(&key, &entry);
    // The map is in key order; sorting by offset lets the source be read in one forward pass.
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.second->offset < b.second->offset; });

    const QString compactPath = compactionFilePath();
    QFile target(compactPath);
    QFile source(filePath());
    // Always throws, so no code after a call to it runs. Until the replacement succeeds, _file,
    // _entries and _end are untouched, and the box can go on as before.
    auto fail = [&](const QString& message) {
        target.close();
        source.close();
        QFile::remove(compactPath);
        throw KalvoError(message);
    };
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate, kFilePermissions))
        fail("Could not compact box: " + target.errorString());
    if (!source.open(QIODevice::ReadOnly)) fail("Could not compact box: " + source.errorString());

    // Live frames are read front to back in chunks and copied in chunks.
    std::vector<qint64> newOffsets;
    newOffsets.reserve(live.size());
    QByteArray chunk;
    // chunk holds the source bytes starting at chunkStart, and the source's read position is right
    // behind them; the branches below keep this true.
    qint64 chunkStart = 0;
    QByteArray out;
    qint64 written = 0;
    for (const auto& [key, entry] : live) {
        // A frame beyond the buffer is reached by seeking over the dead ones. One that starts
        // inside it keeps its buffered part: with 64000 bytes from 0 and a frame at 63990, the
        // first 63990 go and 10 stay.
        if (entry->offset >= chunkStart + chunk.size()) {
            if (!source.seek(entry->offset)) fail(QStringLiteral("Could not compact box: Unexpected EOF."));
            chunk.clear();
            chunkStart = entry->offset;
        } else if (entry->offset > chunkStart) {
            chunk.remove(0, entry->offset - chunkStart);
            chunkStart = entry->offset;
        }
        // A frame may be larger than one chunk: 150000 bytes, starting from an empty buffer, take
        // three full reads of 64000.
        while (chunk.size() < qint64(entry->length)) {
            const QByteArray more = source.read(kCompactionChunkBytes);
            if (more.isEmpty()) fail(QStringLiteral("Could not compact box: Unexpected EOF."));
            chunk.append(more);
        }
        // The frame's place in the new file is what was written plus what still waits in out:
        // 128000 and 500 give 128500.
        newOffsets.push_back(written + out.size());
        out.append(chunk.constData(), entry->length);
        if (out.size() >= kCompactionChunkBytes) {
            if (target.write(out) != out.size()) fail("Could not compact box: " + target.errorString());
            written += out.size();
            out.clear();
        }
    }
    if (!out.isEmpty()) {
        if (target.write(out) != out.size()) fail("Could not compact box: " + target.errorString());
        written += out.size();
    }
    // This file is buffered, so a full disk may show only here, and it must show before the
    // switch.
    if (!target.flush()) fail("Could not compact box: " + target.errorString());
    target.close();
    source.close();

    // The new file is opened before it takes the old one's place, and the
    // old one is let go only after that: whatever step fails, the box goes
    // on writing to its old file.
    auto replacement = std::make_unique<QFile>(compactPath);
    BoxCompactionFiles& files = compactionSlot();
    if (!files.reopen(*replacement))
        fail("Could not compact box: could not open " + compactPath + ": " + replacement->errorString());
    if (!files.replace(compactPath, filePath())) {
        replacement->close();
        fail("Could not compact box: could not replace " + filePath() + ".");
    }
    // The replacement was opened under the compaction name, but its descriptor follows the file
    // through the rename. Nothing from here on reports a failure, so file, end and offsets change
    // together.
    _file->close();
    _file = std::move(replacement);
    _end = written;
    for (size_t i = 0; i < live.size(); ++i) live[i].second->offset = newOffsets[i];
    _obsolete = 0;
}

// Cuts the file to nothing instead of appending deletions. The file comes first: if that fails,
// the map still matches it.
Pending<void> Box::clear() {
    return settleWith([this] {
        ensureOpen();
        if (!_file->resize(0)) throw KalvoError("Could not clear box \"" + _name + "\": " + _file->errorString());
        _end = 0;
        _entries.clear();
        _obsolete = 0;
    });
}

// The file is closed before the lock is let go, so no other process gets the box while this one
// still has it open. A second call does nothing, and the values stay readable in memory.
void Box::close() {
    _file->close();
    _lock.release();
}

}  // namespace kalvo

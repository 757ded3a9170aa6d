// An open key-value box: every live entry in memory, ordered by key, and the
// box file that holds them as an append-only sequence of frames.
//
// Writes append one block at the file's end with a single write; a failed
// write cuts the file back to its old end and undoes the change in memory.
// Replaced frames are counted and the file is compacted once more than 60
// of them (and more than 15 % of the live keys) have piled up; a write
// whose frames reached the file succeeds even when that compaction fails.
// All work is done on the user-interface thread at the time of the call;
// results still complete later, through Pending, like every other result.
#pragma once

#include <QFile>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/box/box_file_lock.h"
#include "core/box/box_key.h"
#include "core/pending.h"
#include "utils/seam.h"

namespace kalvo {

using BoxEntries = std::vector<std::pair<BoxKey, QString>>;

// The steps of a compaction's switch to its new file.
enum class BoxCompactionStep { reopen, replace };

// The file operations of a compaction's switch to its new file, behind the
// box compaction seam so tests can make either step fail as the file
// system would.
class BoxCompactionFiles {
public:
    virtual ~BoxCompactionFiles() = default;
    // Opens the compacted file for reading and writing.
    virtual bool reopen(QFile& file) = 0;
    // Renames `from` over `to` in one step.
    virtual bool replace(const QString& from, const QString& to) = 0;
};

// The file system's own operations.
class DiskCompactionFiles : public BoxCompactionFiles {
public:
    bool reopen(QFile& file) override;
    bool replace(const QString& from, const QString& to) override;
};

// The box compaction slot; start-up installs the disk's operations.
Seam<BoxCompactionFiles>& boxCompactionSeam();

class Box {
public:
    static inline const QString kFileExtension = QStringLiteral(".kvbox");
    static inline const QString kCompactionExtension = QStringLiteral(".kvbox.compact");
    static inline const QString kLockExtension = QStringLiteral(".lock");
    static constexpr qint64 kCompactionChunkBytes = 64000;
    static constexpr int kCompactionMinObsolete = 60;
    static constexpr double kCompactionObsoleteRatio = 0.15;

    // Opens the box called `name` (already in lower case) in `folder`,
    // recovering a damaged file and a leftover compaction. Throws on failure
    // (BoxLockedError when another process holds the box).
    static std::shared_ptr<Box> open(const QString& name, const QString& folder);

    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    const QString& name() const { return _name; }
    QString filePath() const;
    QString compactionFilePath() const;
    QString lockFilePath() const;

    std::optional<QString> get(const BoxKey& key) const;
    bool containsKey(const BoxKey& key) const { return _entries.count(key) > 0; }
    // In key order.
    QStringList values() const;
    std::vector<BoxKey> keys() const;
    qsizetype length() const { return qsizetype(_entries.size()); }

    // Completes once the bytes are written; fails only when they were not.
    // A compaction it sets off that fails is logged and tried again at a
    // later write. In memory the change is visible at once.
    Pending<void> put(const BoxKey& key, const QString& value);
    Pending<void> putAll(const BoxEntries& entries);
    Pending<void> clear();
    // Rewrites the file with the live frames only; nothing to do when no
    // frame is obsolete. On failure the box goes on with its old file.
    Pending<void> compact();

    // Where the next frame goes, and the frames replaced since the box was
    // opened or last compacted.
    qint64 fileEnd() const { return _end; }
    int obsoleteFrames() const { return _obsolete; }

    bool isOpen() const { return _lock.isHeld(); }
    // Closes the file and releases the lock; later writes fail. The
    // application keeps its boxes open for the whole run.
    void close();

private:
    struct Entry {
        QString value;
        qint64 offset = 0;
        quint32 length = 0;
    };

    Box(QString name, QString folder, BoxFileLock lock);
    QString pathWith(const QString& extension) const;
    void openFile();
    void readFrames();
    void writeEntries(const BoxEntries& entries);
    void compactIfNeeded();
    void compactNow();
    void ensureOpen() const;

    QString _name;
    QString _folder;
    BoxFileLock _lock;
    std::unique_ptr<QFile> _file = std::make_unique<QFile>();
    std::map<BoxKey, Entry> _entries;
    qint64 _end = 0;
    int _obsolete = 0;
};

}  // namespace kalvo

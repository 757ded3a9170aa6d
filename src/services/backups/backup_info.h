// BackupInfo: one archive the backup service knows, and the history file
// that lists them ("backup_history.json": a compact JSON array, newest
// first).
#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace kalvo {

struct BackupInfo {
    using Json = nlohmann::ordered_json;

    QString name;
    QString description;
    qint64 timestamp = 0;  // milliseconds since the epoch at the start of the backup
    QString filePath;
    qint64 size = 0;  // bytes of the finished archive
    bool isAutomatic = false;

    bool operator==(const BackupInfo&) const = default;

    // The six keys in their stored order.
    Json toJson() const;
    // Requires all six keys, each of its type; throws KalvoError otherwise.
    static BackupInfo fromJson(const Json& map);
};

namespace backup_history {

// Newest first by timestamp; equal timestamps keep their order.
void sortNewestFirst(std::vector<BackupInfo>& history);
// The history file's bytes: compact UTF-8.
QByteArray encode(const std::vector<BackupInfo>& history);
// Throws KalvoError when the text is not an array of complete entries.
std::vector<BackupInfo> decode(const QByteArray& bytes);

}  // namespace backup_history

}  // namespace kalvo

/*
 * Converts backup entries to JSON and back, and a whole history to and from one JSON array.
 * Reading is strict: each field goes through a typed helper that throws for a missing key or a
 * wrong type, so decode gives the full list or an error, never a part of it. Encoding and decoding
 * keep the order they are given; sorting is a separate step.
 */
#include "services/backups/backup_info.h"

#include <algorithm>

#include "core/errors.h"

namespace kalvo {

namespace {

// The result refers into the map passed in, so it must not be used after that map is gone or
// changed.
const BackupInfo::Json& required(const BackupInfo::Json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end()) throw KalvoError(QStringLiteral("Backup entry without \"%1\"").arg(QLatin1String(key)));
    return *it;
}

[[noreturn]] void wrongType(const char* key) {
    throw KalvoError(QStringLiteral("Backup entry with a wrong type of \"%1\"").arg(QLatin1String(key)));
}

QString text(const BackupInfo::Json& map, const char* key) {
    const auto& value = required(map, key);
    if (!value.is_string()) wrongType(key);
    return QString::fromStdString(value.get<std::string>());
}

qint64 whole(const BackupInfo::Json& map, const char* key) {
    const auto& value = required(map, key);
    // A number written with a fraction is refused even when it is whole in value: 1024 is read,
    // 1024.0 throws.
    if (!value.is_number_integer()) wrongType(key);
    return value.get<qint64>();
}

bool flag(const BackupInfo::Json& map, const char* key) {
    const auto& value = required(map, key);
    if (!value.is_boolean()) wrongType(key);
    return value.get<bool>();
}

}  // namespace

BackupInfo::Json BackupInfo::toJson() const {
    Json map = Json::object();
    map["name"] = name.toStdString();
    map["description"] = description.toStdString();
    map["timestamp"] = timestamp;
    map["filePath"] = filePath.toStdString();
    map["size"] = size;
    map["isAutomatic"] = isAutomatic;
    return map;
}

BackupInfo BackupInfo::fromJson(const Json& map) {
    // Checked before the fields, because a key lookup in an array or a text finds nothing and
    // would wrongly report a missing "name".
    if (!map.is_object()) throw KalvoError(QStringLiteral("Backup entry that is not an object"));
    BackupInfo info;
    info.name = text(map, "name");
    info.description = text(map, "description");
    info.timestamp = whole(map, "timestamp");
    info.filePath = text(map, "filePath");
    info.size = whole(map, "size");
    info.isAutomatic = flag(map, "isAutomatic");
    return info;
}

namespace backup_history {

void sortNewestFirst(std::vector<BackupInfo>& history) {
    // The sort is stable, so entries with equal timestamps keep their order; timestamps 10, 30, 20
    // become 30, 20, 10.
    std::stable_sort(history.begin(), history.end(),
                     [](const BackupInfo& a, const BackupInfo& b) { return a.timestamp > b.timestamp; });
}

QByteArray encode(const std::vector<BackupInfo>& history) {
    BackupInfo::Json list = BackupInfo::Json::array();
    for (const BackupInfo& info : history) list.push_back(info.toJson());
    return QByteArray::fromStdString(list.dump());
}

std::vector<BackupInfo> decode(const QByteArray& bytes) {
    BackupInfo::Json list;
    // The parser's exception is turned into a KalvoError, so a caller of decode handles unreadable
    // bytes and wrong entries in the same way.
    try {
        list = BackupInfo::Json::parse(bytes.toStdString());
    } catch (const std::exception& e) {
        throw KalvoError(QString::fromUtf8(e.what()));
    }
    if (!list.is_array()) throw KalvoError(QStringLiteral("The backup history is not a list"));
    std::vector<BackupInfo> history;
    history.reserve(list.size());
    // The first wrong entry throws out of the loop and the entries read before it are dropped.
    for (const auto& entry : list) history.push_back(BackupInfo::fromJson(entry));
    return history;
}

}  // namespace backup_history

}  // namespace kalvo

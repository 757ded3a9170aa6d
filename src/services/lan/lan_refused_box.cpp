/*
 * Turns the list of refused edits into JSON under the key "refused" and back, so that the box can
 * persist it. toJson() and fromJson() must use the same keys; reading throws when the list or an
 * item has the wrong shape.
 */
#include "services/lan/lan_refused_box.h"

#include "core/errors.h"
#include "core/json_readers.h"

namespace kalvo {

LanRefusedBox::LanRefusedBox() : ObservablePersistingObject(kBoxName) {}

namespace {

QString textOf(const LanRefusedBox::Json& item, const char* key) {
    const auto found = item.find(key);
    return found != item.end() && found->is_string() ? qtext(*found) : QString();
}

}  // namespace

void LanRefusedBox::fromJson(const Json& map) {
    const auto list = map.find("refused");
    // Without the key the entries stay as they are.
    if (list == map.end()) return;
    if (!list->is_array()) throw KalvoError(QStringLiteral("\"refused\" of lan_refused is not a list"));
    std::vector<Entry> read;
    for (const auto& item : *list) {
        if (!item.is_object()) throw KalvoError(QStringLiteral("A refused edit of lan_refused is unreadable"));
        const auto at = item.find("at");
        const auto body = item.find("body");
        // A missing or mistyped field costs only itself: a text becomes empty, the time 0, the
        // body an empty object, and the edit stays listed.
        read.push_back({textOf(item, "record"), at != item.end() && at->is_number_integer() ? at->get<qint64>() : 0,
                        textOf(item, "reason"), textOf(item, "path"),
                        body != item.end() && body->is_object() ? *body : Json::object()});
    }
    // Replaced only after the whole list was read, so a throw above leaves the former entries in
    // place.
    entries = std::move(read);
}

LanRefusedBox::Json LanRefusedBox::toJson() const {
    Json list = Json::array();
    for (const auto& entry : entries) {
        Json item = Json::object();
        item["record"] = entry.record.toStdString();
        item["at"] = entry.atMs;
        item["reason"] = entry.reason.toStdString();
        item["path"] = entry.path.toStdString();
        item["body"] = entry.body;
        list.push_back(std::move(item));
    }
    Json out = Json::object();
    out["refused"] = std::move(list);
    return out;
}

}  // namespace kalvo

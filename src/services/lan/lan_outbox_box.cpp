/*
 * Turns the waiting forwards into JSON and back, keeping their order in the list. A forward needs
 * a path and an object as body; its other fields fall back to defaults.
 */
#include "services/lan/lan_outbox_box.h"

#include "core/errors.h"
#include "core/json_readers.h"

namespace kalvo {

LanOutboxBox::LanOutboxBox() : ObservablePersistingObject(kBoxName) {}

// Reads into a separate list first, so a throw leaves the current entries as they were. A map
// without "forwards" changes nothing.
void LanOutboxBox::fromJson(const Json& map) {
    const auto list = map.find("forwards");
    if (list == map.end()) return;
    if (!list->is_array()) throw KalvoError(QStringLiteral("\"forwards\" of lan_outbox is not a list"));
    std::vector<Entry> read;
    for (const auto& item : *list) {
        // find() on a value that is not an object gives end(), so these lookups may precede the
        // is_object() test.
        const auto path = item.find("path");
        const auto body = item.find("body");
        if (!item.is_object() || path == item.end() || !path->is_string() || body == item.end() ||
            !body->is_object())
            throw KalvoError(QStringLiteral("A forward of lan_outbox is unreadable"));
        const auto label = item.find("label");
        const auto attempts = item.find("attempts");
        const auto record = item.find("record");
        // A missing or wrongly typed extra does not refuse the forward: "attempts": "3" is a text
        // and counts as 0.
        read.push_back({qtext(*path), label != item.end() && label->is_string() ? qtext(*label) : QString(), *body,
                        attempts != item.end() && attempts->is_number_integer() ? attempts->get<int>() : 0,
                        record != item.end() && record->is_string() ? qtext(*record) : QString()});
    }
    entries = std::move(read);
}

LanOutboxBox::Json LanOutboxBox::toJson() const {
    Json list = Json::array();
    for (const auto& entry : entries) {
        Json item = Json::object();
        item["path"] = entry.path.toStdString();
        item["label"] = entry.label.toStdString();
        item["body"] = entry.body;
        item["attempts"] = entry.attempts;
        item["record"] = entry.record.toStdString();
        list.push_back(std::move(item));
    }
    Json out = Json::object();
    out["forwards"] = std::move(list);
    return out;
}

}  // namespace kalvo

/*
 * Finds unsaved edits by comparing JSON text and moves an edit onto the record now stored. The
 * panel's savedJson serves as the base of the merge, and the stored text then replaces it, so
 * hasUnsavedEdits measures against the stored record from there on.
 */
#include "app/panels/panels_after_restore.h"

#include "app/panels/panel.h"

namespace kalvo {

bool hasUnsavedEdits(const Panel& panel) { return panel.subject().jsonText() != panel.savedJson; }

void startEditFromStoredRecord(Panel& panel) {
    const std::optional<QString> stored = panel.subject().takeStoredUnderEdits(panel.savedJson);
    // Equal text means the store still holds the base, so the working record was not touched and
    // the tab need not be rebuilt.
    if (!stored || *stored == panel.savedJson) return;
    panel.savedJson = *stored;
    // The shown tab is built again from the working record.
    panel.tabIndex.set(panel.tabIndex());
}

nlohmann::ordered_json editsOverStored(const nlohmann::ordered_json& base, const nlohmann::ordered_json& edited,
                                       const nlohmann::ordered_json& stored) {
    using Json = nlohmann::ordered_json;
    const auto valueAt = [](const Json& record, const std::string& key) -> const Json* {
        const auto found = record.find(key);
        return found == record.end() ? nullptr : &*found;
    };
    const auto sameAt = [&](const std::string& key) {
        const Json* was = valueAt(base, key);
        const Json* now = valueAt(edited, key);
        return was && now ? *was == *now : !was && !now;
    };
    // With base {a:1, b:2}, edited {a:5} and stored {a:1, b:3, c:4}, the result is {c:4, a:5}: c
    // is untouched, a was edited and b was removed.
    Json merged = Json::object();
    for (const auto& [key, value] : stored.items())
        if (sameAt(key)) merged[key] = value;
    for (const auto& [key, value] : edited.items())
        if (!sameAt(key)) merged[key] = value;
    return merged;
}

}  // namespace kalvo

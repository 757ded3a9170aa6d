/*
 * Holds a saved row of switches and a draft beside it: edits go to the draft, and save or reset
 * copies one over the other. A refresh from the current user overwrites both and, like a save,
 * persists them and notifies updated. Loading stored JSON ends in a refresh, so during a session
 * the user's rights replace what was stored.
 */
#include "services/accounts/permissions.h"

#include "core/current_user.h"
#include "services/accounts/local_auth_service.h"
#include "services/app_state/launch.h"

namespace kalvo {

const QStringList& Permissions::keys() {
    static const QStringList all{"doctors", "patients", "appointments", "labwork", "expenses", "reports"};
    return all;
}

const QStringList& Permissions::textKeys() {
    static const QStringList all{"doctors", "patients", "appointments", "labworks", "expenses", "statistics"};
    return all;
}

Permissions::Permissions(const CurrentUserInfo& user, bool allOn)
    : ObservablePersistingObject(kBoxName), _user(user) {
    for (int i = 0; i < kCount; ++i) {
        list.push_back(allOn);
        draft.push_back(false);
    }
    // Comes after the loop because a refresh only overwrites entries that exist; on empty lists it
    // would set nothing.
    refreshPermissions();
}

Permissions::Json Permissions::toJsonList(const QList<bool>& flags) {
    Json out = Json::array();
    for (bool flag : flags) out.push_back(flag);
    return out;
}

bool Permissions::edited() const { return toJsonList(draft).dump() != toJsonList(list).dump(); }

void Permissions::save() {
    list = draft;
    notifyAndPersist();
    updated.notifyObservers({});
}

void Permissions::reset() {
    draft = list;
    notifyAndPersist();
}

void Permissions::setDraft(int index, bool on) {
    if (index < 0 || index >= draft.size()) return;
    draft[index] = on;
    notifyAndPersist();
}

void Permissions::refreshPermissions() {
    // Without a session both lists stay as they are and no notice goes out, so a load before
    // log-in keeps the stored switches.
    if (!_user.isLoggedIn()) return;
    if (_user.isAdmin()) {
        for (auto& flag : list) flag = true;
    } else {
        for (int i = 0; i < kCount && i < list.size(); ++i) list[i] = _user.hasPermission(keys()[i]);
    }
    draft = list;
    notifyAndPersist();
    updated.notifyObservers({});
}

void Permissions::fromJson(const Json& map) {
    // The stored list is padded with false up to this length: four stored flags become six with
    // the last two off, and a missing list becomes all off. A longer list keeps its extra entries.
    const qsizetype had = list.size();
    QList<bool> stored;
    if (auto it = map.find("list"); it != map.end()) {
        if (!it->is_array()) throw KalvoError(QStringLiteral("Wrong type for \"list\" in permissions."));
        for (const auto& flag : *it) {
            if (!flag.is_boolean()) throw KalvoError(QStringLiteral("Wrong type in \"list\" of permissions."));
            stored.push_back(flag.get<bool>());
        }
    }
    while (stored.size() < had) stored.push_back(false);
    // Assigned only once the whole list has been read, so a wrong type throws with the current
    // switches untouched.
    list = stored;
    draft = list;
    refreshPermissions();
}

Permissions::Json Permissions::toJson() const {
    Json out = Json::object();
    out["list"] = toJsonList(list);
    return out;
}

Permissions& permissions() {
    static Permissions* instance = new Permissions(localAuth(), launch().isDemo);
    return *instance;
}

}  // namespace kalvo

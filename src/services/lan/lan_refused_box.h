// LanRefusedBox: the edits of a receptionist PC that the Doctor PC refused,
// kept in this computer's box "lan_refused" until the receptionist
// dismisses them, so that no refused edit is dropped unseen: the LAN badge
// counts them and the receptionist diagnostics card lists them.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/box/observable_persisting_object.h"

namespace kalvo {

class LanRefusedBox : public ObservablePersistingObject<LanRefusedBox> {
public:
    static inline const QString kBoxName = QStringLiteral("lan_refused");

    struct Entry {
        // The record as the receptionist knows it ("patient Maya (p1)").
        QString record;
        qint64 atMs = 0;
        // Why the Doctor PC refused it.
        QString reason;
        QString path;
        nlohmann::ordered_json body;
    };

    LanRefusedBox();

    std::vector<Entry> entries;

    void fromJson(const Json& map) override;
    Json toJson() const override;
};

}  // namespace kalvo

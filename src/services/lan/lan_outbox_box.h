// LanOutboxBox: the forwards a receptionist PC has not yet had accepted by
// the Doctor PC, oldest first, kept in this computer's box "lan_outbox" so
// that quitting the program loses none of them.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/box/observable_persisting_object.h"

namespace kalvo {

class LanOutboxBox : public ObservablePersistingObject<LanOutboxBox> {
public:
    static inline const QString kBoxName = QStringLiteral("lan_outbox");

    struct Entry {
        QString path;
        QString label;
        nlohmann::ordered_json body;
        // Answers with an unexpected status so far.
        int attempts = 0;
        // The record as the receptionist knows it; "" in boxes written
        // before it was kept.
        QString record;
    };

    LanOutboxBox();

    std::vector<Entry> entries;

    void fromJson(const Json& map) override;
    Json toJson() const override;
};

}  // namespace kalvo

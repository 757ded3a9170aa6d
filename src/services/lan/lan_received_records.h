// The patients and appointments a receptionist PC received from the Doctor
// PC, in their wire form, the last few versions of each. A forward carries
// the version its edit started from as its base, so the Doctor PC writes
// only what the receptionist changed.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "services/lan/lan_wire.h"

namespace kalvo {

class LanReceivedRecords {
public:
    // Versions kept per record: an edit stays open while a few arrive.
    static constexpr size_t kVersionsKept = 8;

    // Notes one element of a list reply of `table`.
    void remember(const QString& table, const lan::Json& wire);
    // The version of the record whose "updatedAt" is `updatedAt` (the
    // stamp of the copy an edit started from), else the latest received;
    // none for a record never received.
    std::optional<lan::Json> baseFor(const QString& table, const QString& id,
                                     std::optional<qint64> updatedAt) const;

private:
    std::map<std::pair<QString, QString>, std::vector<lan::Json>> _versions;
};

}  // namespace kalvo

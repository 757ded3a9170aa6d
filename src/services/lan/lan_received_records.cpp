#include "services/lan/lan_received_records.h"

#include <algorithm>

#include "core/json_readers.h"

namespace kalvo {

namespace {

std::optional<qint64> stampOf(const lan::Json& wire) {
    const auto it = wire.find("updatedAt");
    if (it == wire.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

}  // namespace

void LanReceivedRecords::remember(const QString& table, const lan::Json& wire) {
    const auto id = wire.find("id");
    if (id == wire.end() || !id->is_string()) return;
    auto& versions = _versions[{table, qtext(*id)}];
    // The list repeats unchanged records at every synchronisation.
    if (!versions.empty() && versions.back() == wire) return;
    const auto stamp = stampOf(wire);
    std::erase_if(versions, [&stamp](const lan::Json& kept) { return stamp && stampOf(kept) == stamp; });
    versions.push_back(wire);
    if (versions.size() > kVersionsKept) versions.erase(versions.begin());
}

std::optional<lan::Json> LanReceivedRecords::baseFor(const QString& table, const QString& id,
                                                     std::optional<qint64> updatedAt) const {
    const auto found = _versions.find({table, id});
    if (found == _versions.end() || found->second.empty()) return std::nullopt;
    const auto& versions = found->second;
    if (updatedAt) {
        const auto same = std::find_if(versions.rbegin(), versions.rend(),
                                       [&updatedAt](const lan::Json& v) { return stampOf(v) == updatedAt; });
        if (same != versions.rend()) return *same;
    }
    return versions.back();
}

}  // namespace kalvo

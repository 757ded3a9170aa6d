/*
 * Keeps, per table and record id, the received wire versions from oldest to newest, so that a
 * forward can name the one its edit started from. remember() adds a version and trims the history,
 * baseFor() searches it from the newest end, and both compare versions by the stamp stampOf()
 * reads. A record's history is trimmed only when that record is received again.
 */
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
    const QString recordId = qtext(*id);
    auto& versions = _versions[{table, recordId}];
    // The list repeats unchanged records at every synchronisation.
    if (versions.empty() || versions.back() != wire) {
        const auto stamp = stampOf(wire);
        // A version with the same stamp is replaced, so a stamp finds one version; without a stamp
        // nothing is erased.
        std::erase_if(versions, [&stamp](const lan::Json& kept) { return stamp && stampOf(kept) == stamp; });
        versions.push_back(wire);
    }
    // A panel closed since: no edit can start from the older ones any more.
    const size_t kept = isOpen(recordId) ? kVersionsKept : 1;
    // Drops from the oldest end: a ninth version of an open record pushes out the first.
    if (versions.size() > kept) versions.erase(versions.begin(), versions.end() - std::ptrdiff_t(kept));
}

size_t LanReceivedRecords::versionsOf(const QString& table, const QString& id) const {
    const auto found = _versions.find({table, id});
    return found == _versions.end() ? 0 : found->second.size();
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

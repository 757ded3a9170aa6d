// The patients and appointments a receptionist PC received from the Doctor
// PC, in their wire form. A forward carries the version its edit started
// from as its base, so the Doctor PC writes only what the receptionist
// changed. Of a record no open panel holds only the latest version is kept;
// of one an open panel holds, the versions that came while it was open,
// since its edit started from one of them.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "services/lan/lan_wire.h"

namespace kalvo {

class LanReceivedRecords {
public:
    // Versions kept of a record held open: an edit stays open while a few
    // arrive.
    static constexpr size_t kVersionsKept = 8;

    // Whether an open panel holds the record with this id; none: no panel.
    void setOpenRecords(std::function<bool(const QString&)> isOpen) { _isOpen = std::move(isOpen); }
    // The versions kept of one record.
    size_t versionsOf(const QString& table, const QString& id) const;

    // Notes one element of a list reply of `table`.
    void remember(const QString& table, const lan::Json& wire);
    // The version of the record whose "updatedAt" is `updatedAt` (the
    // stamp of the copy an edit started from), else the latest received;
    // none for a record never received.
    std::optional<lan::Json> baseFor(const QString& table, const QString& id,
                                     std::optional<qint64> updatedAt) const;

private:
    bool isOpen(const QString& id) const { return _isOpen && _isOpen(id); }

    std::function<bool(const QString&)> _isOpen;
    std::map<std::pair<QString, QString>, std::vector<lan::Json>> _versions;
};

}  // namespace kalvo

/*
 * Holds the LAN client seam, given a maker of DisconnectedLanClient, and the sync notice, one
 * object built at the first lanDataSynced call.
 */
#include "core/lan_client_hooks.h"

namespace kalvo {

namespace {
Seam<LanClientHooks> slot(QStringLiteral("LAN client"),
                          [] { return std::shared_ptr<LanClientHooks>(std::make_shared<DisconnectedLanClient>()); });
}  // namespace

Seam<LanClientHooks>& lanClientSeam() { return slot; }

LanClientHooks& lanClientHooks() { return slot(); }

ObservableBase<DataSynced>& lanDataSynced() {
    static ObservableBase<DataSynced> notice;
    return notice;
}

}  // namespace kalvo

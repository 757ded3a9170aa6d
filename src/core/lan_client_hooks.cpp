#include "core/lan_client_hooks.h"

namespace kalvo {

namespace {

std::shared_ptr<LanClientHooks>& installed() {
    static std::shared_ptr<LanClientHooks> client = std::make_shared<DisconnectedLanClient>();
    return client;
}

}  // namespace

LanClientHooks& lanClientHooks() { return *installed(); }

void setLanClientHooks(std::shared_ptr<LanClientHooks> client) {
    installed() = client ? std::move(client) : std::make_shared<DisconnectedLanClient>();
}

ObservableBase<DataSynced>& lanDataSynced() {
    static ObservableBase<DataSynced> notice;
    return notice;
}

}  // namespace kalvo

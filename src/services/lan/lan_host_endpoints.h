// Where the Doctor PC's host listens and where its beacons go, behind the
// LAN host endpoints seam: start-up installs the network's addresses; the
// test programs install loopback ones, so a whole program under test never
// listens on the network nor broadcasts.
#pragma once

#include <QHostAddress>

#include "services/lan/lan_wire.h"
#include "utils/seam.h"

namespace kalvo {

struct LanEndpoints {
    QHostAddress listenAddress;
    // 0 lets the system pick a free port.
    quint16 port = 0;
    QHostAddress beaconAddress;
    quint16 beaconPort = 0;
};

class LanHostEndpoints {
public:
    virtual ~LanHostEndpoints() = default;
    virtual LanEndpoints endpoints() const = 0;
};

// Every IPv4 address on the API port; beacons to the limited broadcast
// address.
class NetworkLanEndpoints : public LanHostEndpoints {
public:
    LanEndpoints endpoints() const override {
        return {QHostAddress(QHostAddress::AnyIPv4), lan::kHttpPort, QHostAddress(QHostAddress::Broadcast),
                lan::kBeaconPort};
    }
};

// 127.0.0.1 on a free port; beacons to the loopback discard port.
class LoopbackLanEndpoints : public LanHostEndpoints {
public:
    LanEndpoints endpoints() const override {
        return {QHostAddress(QHostAddress::LocalHost), 0, QHostAddress(QHostAddress::LocalHost), 9};
    }
};

// The LAN host endpoints slot.
Seam<LanHostEndpoints>& lanHostEndpointsSeam();

}  // namespace kalvo

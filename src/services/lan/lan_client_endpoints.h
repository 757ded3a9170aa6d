// Where a receptionist PC listens for the Doctor PC's beacons, behind the
// LAN client endpoints seam: start-up installs the network's beacon port;
// the test programs install a loopback one, so a program under test never
// hears the network.
#pragma once

#include <QHostAddress>

#include "services/lan/lan_wire.h"
#include "utils/seam.h"

namespace kalvo {

struct LanListenPoint {
    QHostAddress address;
    // 0 lets the system pick a free port.
    quint16 port = 0;
};

class LanClientEndpoints {
public:
    virtual ~LanClientEndpoints() = default;
    virtual LanListenPoint beaconListener() const = 0;
};

// Every IPv4 address on the beacon port.
class NetworkLanClientEndpoints : public LanClientEndpoints {
public:
    LanListenPoint beaconListener() const override {
        return {QHostAddress(QHostAddress::AnyIPv4), lan::kBeaconPort};
    }
};

// 127.0.0.1 on a free port: nothing ever arrives there by chance.
class LoopbackLanClientEndpoints : public LanClientEndpoints {
public:
    LanListenPoint beaconListener() const override { return {QHostAddress(QHostAddress::LocalHost), 0}; }
};

// The LAN client endpoints slot.
Seam<LanClientEndpoints>& lanClientEndpointsSeam();

}  // namespace kalvo

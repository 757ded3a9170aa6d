// Where the Doctor PC's host listens and where its beacons go, behind the
// LAN host endpoints seam: start-up installs the network's addresses; the
// test programs install loopback ones, so a whole program under test never
// listens on the network nor broadcasts. Beside them, what a peer can make
// the host hold.
#pragma once

#include <QHostAddress>

#include "services/lan/http_request_reader.h"
#include "services/lan/lan_wire.h"
#include "utils/seam.h"

namespace kalvo {

// What any peer, with or without a token, can make the host hold. How long
// it waits for a peer is in the timers (utils/timers.h).
struct LanHostLimits {
    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxConnectionsPerAddress = 16;
    static constexpr qint64 kMaxWebSocketMessageBytes = 64 * 1024;
    // Replies a connection may leave unread before its next request waits.
    static constexpr qint64 kMaxUnsentReplyBytes = 4 * 1024 * 1024;
    // Pongs and notices a WebSocket may leave unread before it is closed.
    static constexpr qint64 kMaxUnsentWebSocketBytes = 64 * 1024;
    static constexpr int kFreeLoginFailures = 5;
    // File descriptors kept free for this computer's own database and files.
    static constexpr int kReservedDescriptors = 256;

    int maxConnections = kMaxConnections;
    int maxConnectionsPerAddress = kMaxConnectionsPerAddress;
    // Header block 16 KB and 100 lines, body 1 MB.
    lan::HttpRequestLimits request;
    qint64 maxWebSocketMessageBytes = kMaxWebSocketMessageBytes;
    qint64 maxUnsentReplyBytes = kMaxUnsentReplyBytes;
    qint64 maxUnsentWebSocketBytes = kMaxUnsentWebSocketBytes;
    int freeLoginFailures = kFreeLoginFailures;
    int reservedDescriptors = kReservedDescriptors;
};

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

// LanClientDiscovery: how the receptionist PC finds and keeps its Doctor PC.
// In client mode it listens for beacons, or asks the address entered by
// hand, and adopts this computer's Doctor PC only; another one heard while
// this one does not answer is offered for a log-in. A beacon keeps the
// adoption alive (the heartbeat), a WebSocket brings the Doctor PC's change
// notices, and a Doctor PC that went away is asked again, less and less
// often, until it answers.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "services/lan/lan_client_endpoints.h"
#include "services/lan/lan_host_scan.h"
#include "services/lan/lan_interval_timer.h"

class QUdpSocket;
class QWebSocket;

namespace kalvo {

class LanClientLink;

class LanClientDiscovery : public QObject {
    Q_OBJECT
public:
    // What the rest of the client does as the Doctor PC comes and goes.
    struct Hooks {
        // Synchronise now, for the reason named.
        std::function<void(const QString& reason)> synchronise;
        // The Doctor PC was adopted (after its synchronisation started).
        std::function<void()> adopted;
        // Client mode ended.
        std::function<void()> stopped;
    };

    LanClientDiscovery(LanClientLink& link, LanListenPoint beaconListener, Hooks hooks);
    ~LanClientDiscovery() override;

    // Starts or stops by this computer's LAN mode.
    void evaluateMode();
    void retryDiscovery();
    // A new scan owned by `parent`; delete it to stop listening.
    LanHostScan* scanForHosts(QObject* parent) const;
    // Adopts the Doctor PC at `address`.
    void adopt(const QString& address, bool fromBeacon);

    // The adopted Doctor PC's base address ("http://..."), "" when none.
    QString currentHost() const { return _currentHost; }
    // Another Doctor PC heard while this one does not answer, in its shown
    // form. "" when none.
    QString offeredHost() const { return _offeredHost; }
    // The port the beacon listener is bound to, 0 while none is.
    quint16 beaconListenerPort() const;

private:
    void start();
    void stop();
    void startListening();
    void closeListener();
    void readBeacons();
    void useManualHostIfNeeded();
    void heardHost(const QString& address, bool fromBeacon);
    void otherHostHeard(const QString& address);
    void restartHeartbeat();
    void handleHeartbeatTimeout();
    void scheduleReconnect();
    void stopReconnecting();
    void tryReconnect();
    void setStatus(const QString& status);
    void connectWebSocket(const QString& base);
    void closeChannel();

    LanClientLink& _link;
    LanListenPoint _beaconListener;
    Hooks _hooks;

    QUdpSocket* _discoverySocket = nullptr;
    // Restarted by each beacon; runs out once the Doctor PC goes silent.
    LanIntervalTimer _heartbeat{Interval::lanHeartbeat, LanIntervalTimer::Repeat::once,
                                [this] { handleHeartbeatTimeout(); }};
    LanIntervalTimer _fallbackSync{Interval::lanFallbackSync, LanIntervalTimer::Repeat::again,
                                   [this] { _hooks.synchronise(QStringLiteral("periodic-fallback")); }};
    // The wait before the next reconnection attempt; doubles after each.
    LanBackoffTimer _reconnect{Interval::lanReconnect, Interval::lanReconnectLongest, [this] { tryReconnect(); }};
    QPointer<QWebSocket> _channel;
    QString _currentHost;
    QString _offeredHost;
    bool _checkingDoctorPc = false;
};

}  // namespace kalvo

// LanHostBeacon: the Doctor PC's discovery beacon, sent after each beacon
// interval while the host runs, to where the host's endpoints say. A lost
// beacon is not sent again: the next one follows soon.
#pragma once

#include <QHostAddress>
#include <QPointer>

#include "services/lan/lan_interval_timer.h"

class QUdpSocket;

namespace kalvo {

class LocalSettings;

class LanHostBeacon {
public:
    // The socket is `owner`'s child.
    LanHostBeacon(const LocalSettings& settings, QHostAddress address, quint16 port, QObject* owner);
    ~LanHostBeacon();

    // Binds a socket and starts sending; logs and sends nothing when the
    // socket cannot be bound.
    void start();
    void stop();

private:
    void send();

    const LocalSettings& _settings;
    const QHostAddress _address;
    const quint16 _port;
    QObject* const _owner;
    QPointer<QUdpSocket> _socket;
    LanIntervalTimer _timer;
};

}  // namespace kalvo

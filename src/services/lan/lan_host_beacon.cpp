/*
 * Sends the current LAN mode and time as a UDP datagram whenever a repeating timer fires. start()
 * binds the socket before it starts the timer, whose callback runs send(); stop() undoes both, and
 * the destructor calls it too.
 */
#include "services/lan/lan_host_beacon.h"

#include <QUdpSocket>

#include "core/settings/local_settings.h"
#include "services/lan/lan_wire.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

LanHostBeacon::LanHostBeacon(const LocalSettings& settings, QHostAddress address, quint16 port, QObject* owner)
    : _settings(settings), _address(std::move(address)), _port(port), _owner(owner),
      _timer(Interval::lanBeacon, LanIntervalTimer::Repeat::again, [this] { send(); }) {}

LanHostBeacon::~LanHostBeacon() { stop(); }

void LanHostBeacon::start() {
    // A second start would otherwise leave the earlier socket open under the owner.
    stop();
    auto* socket = new QUdpSocket(_owner);
    // Qt's UDP sockets may broadcast from the start.
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        logger(QStringLiteral("Failed to start LAN host beacon: ") + socket->errorString(), currentStackTrace());
        delete socket;
        return;
    }
    _socket = socket;
    _timer.start();
    logger(QStringLiteral("LAN host UDP beacon started on port %1").arg(_port));
}

void LanHostBeacon::stop() {
    _timer.stop();
    if (!_socket) return;
    _socket->close();
    _socket->deleteLater();
    _socket = nullptr;
}

void LanHostBeacon::send() {
    if (!_socket) return;
    // The mode is read at each send, so a changed setting goes out with the next beacon.
    _socket->writeDatagram(lan::encodeBeacon(_settings.lanMode, clock::nowMs()), _address, _port);
}

}  // namespace kalvo

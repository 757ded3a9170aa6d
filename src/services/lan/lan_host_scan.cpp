/*
 * Hears the beacons of Doctor PCs over UDP and turns each accepted one into an "address:port"
 * text. LanHostScan binds through bindBeaconListener(), drains the socket whenever it becomes
 * readable and emits one hostFound() per accepted beacon, so a host that repeats its beacon is
 * reported again each time.
 */
#include "services/lan/lan_host_scan.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "services/lan/lan_wire.h"

namespace kalvo {

QUdpSocket* bindBeaconListener(const LanListenPoint& point, QObject* parent, QString* error) {
    auto* socket = new QUdpSocket(parent);
    // Shared, so the log-in dialog's scan can listen beside the client.
    if (!socket->bind(point.address, point.port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        // The reason is copied out first, because it goes with the socket.
        if (error) *error = socket->errorString();
        delete socket;
        return nullptr;
    }
    return socket;
}

QString beaconSenderAddress(const QNetworkDatagram& datagram) {
    bool isIPv4 = false;
    const quint32 v4 = datagram.senderAddress().toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(v4).toString() : datagram.senderAddress().toString();
}

LanHostScan::LanHostScan(const LanListenPoint& listenPoint, QObject* parent) : QObject(parent) {
    // A port that cannot be bound finds nothing; the dialog ends its scan.
    _socket = bindBeaconListener(listenPoint, this, nullptr);
    if (_socket) connect(_socket, &QUdpSocket::readyRead, this, &LanHostScan::readDatagrams);
}

void LanHostScan::readDatagrams() {
    // One readyRead can stand for several datagrams, so the loop reads until none is left.
    while (_socket && _socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket->receiveDatagram();
        const lan::BeaconReading beacon = lan::decodeBeacon(datagram.data());
        if (beacon.kind != lan::BeaconReading::Kind::accepted) continue;
        emit hostFound(beaconSenderAddress(datagram) + QLatin1Char(':') + beacon.portText);
    }
}
}  // namespace kalvo

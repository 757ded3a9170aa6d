// Listening for the Doctor PC's beacons: the socket a receptionist PC
// binds for them, the sender of one, and LanHostScan, the beacons heard
// while it lives, for the receptionist log-in's list of Doctor PCs.
#pragma once

#include <QObject>
#include <QString>

#include "services/lan/lan_client_endpoints.h"

class QNetworkDatagram;
class QUdpSocket;

namespace kalvo {

// A socket bound where `point` says, shared so the log-in dialog's scan can
// listen beside the client; none, with the reason in `error`, when it
// cannot be bound.
QUdpSocket* bindBeaconListener(const LanListenPoint& point, QObject* parent, QString* error);
// The sender's address as the Doctor PC's address: IPv4 also when the
// socket reports it in its IPv6-mapped form.
QString beaconSenderAddress(const QNetworkDatagram& datagram);

// Every beacon of ours heard emits its sender's address and port.
// Destroying it closes its socket.
class LanHostScan : public QObject {
    Q_OBJECT
public:
    LanHostScan(const LanListenPoint& listenPoint, QObject* parent = nullptr);
    bool isListening() const { return _socket != nullptr; }

signals:
    void hostFound(const QString& address);

private:
    void readDatagrams();
    QUdpSocket* _socket = nullptr;
};

}  // namespace kalvo

// A stand-in Doctor PC on a loopback port for the LAN client's tests. It
// answers "/health", the log-in (any password), its lists (empty unless
// given) and every POST with its id, and keeps the bodies posted, in order.
// It can refuse every guarded route with 401, answer the next POSTs with
// given statuses (0: the connection dropped unanswered), go away and listen
// again on the same port. Made
// with a target port, it answers nothing itself and passes every
// connection on to the real host there, as the way to a Doctor PC that
// goes away and comes back.
#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/json_readers.h"
#include "services/lan/lan_wire.h"

namespace kalvo::test {

class FakeDoctorPc : public QObject {
public:
    FakeDoctorPc() { connect(&_server, &QTcpServer::newConnection, this, &FakeDoctorPc::take); }
    explicit FakeDoctorPc(quint16 relayTo) : FakeDoctorPc() { _target = relayTo; }

    // On `port`, or a free one the first time.
    bool listen() {
        const bool ok = _server.listen(QHostAddress::LocalHost, _port);
        _port = _server.serverPort();
        return ok;
    }
    void goAway() {
        _server.close();
        for (const auto& socket : std::as_const(_sockets)) {
            if (socket) socket->abort();
        }
        _sockets.clear();
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(_port); }

    bool refuseLogIns = false;
    // The statuses of the next POSTs, in order; 200 once used up.
    QList<int> postStatuses;
    // The reason of every refusal it answers.
    QString refusalReason = QStringLiteral("Refused for the test");
    // The elements of its patients list.
    lan::Json patients = lan::Json::array();
    // Every request it took, answered or not.
    int requests = 0;
    // Passing on: the next request for the patients list finds the Doctor PC gone.
    bool cutAtPatients = false;
    // Answered 200, in order of arrival.
    QList<lan::Json> posted;
    QStringList postedPaths;

private:
    void take() {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            _sockets << socket;
            if (_target)
                passOn(socket);
            else
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    }
    void passOn(QTcpSocket* in) {
        auto* out = new QTcpSocket(this);
        _sockets << out;
        out->connectToHost(QHostAddress::LocalHost, _target);
        connect(in, &QTcpSocket::readyRead, this, [this, in, out] {
            const QByteArray data = in->readAll();
            if (cutAtPatients && data.contains("GET /patients/basic")) {
                cutAtPatients = false;
                goAway();
                return;
            }
            out->write(data);
        });
        connect(out, &QTcpSocket::readyRead, this, [in, out] { in->write(out->readAll()); });
        connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
        connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
    }
    void serve(QTcpSocket* socket) {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            qsizetype length = 0;
            bool upgrade = false;
            for (const QByteArray& line : lines) {
                const QByteArray lower = line.trimmed().toLower();
                if (lower.startsWith("content-length:")) length = lower.mid(15).trimmed().toLongLong();
                if (lower.startsWith("upgrade:")) upgrade = true;
            }
            if (buffer.size() < end + 4 + length) return;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            if (upgrade) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            answer(socket, first.value(0), QString::fromUtf8(first.value(1)), body);
        }
    }
    void answer(QTcpSocket* socket, const QByteArray& method, const QString& path, const QByteArray& body) {
        ++requests;
        int status = 200;
        lan::Json reply = lan::Json::object();
        if (method == "POST" && path != QLatin1String("/auth/login") && !refuseLogIns && !postStatuses.isEmpty()) {
            status = postStatuses.takeFirst();
            if (status == 0) {
                socket->abort();
                return;
            }
            if (status != 200) reply = lan::errorBody(refusalReason);
        }
        if (status != 200) {
        } else if (path == QLatin1String("/health")) {
            reply = lan::healthBody(QStringLiteral("server"), false, 0);
        } else if (path == QLatin1String("/auth/login")) {
            reply["token"] = "faketoken000001";
            reply["user"] = lan::Json::parse(R"({"id":"rita","username":"rita","role":"secretary","permissions":null})");
        } else if (refuseLogIns) {
            status = 401;
            reply = lan::errorBody(QStringLiteral("Unauthorized"));
        } else if (method == "POST") {
            const lan::Json posted_ = lan::Json::parse(body.toStdString(), nullptr, false);
            posted << posted_;
            postedPaths << path;
            reply = lan::idBody(qtext(posted_.value("id", lan::Json(""))));
        } else if (path == QLatin1String("/patients/basic")) {
            reply["patients"] = patients;
        } else {
            const QString key = path.section(QLatin1Char('/'), 1, 1);
            reply[key.toStdString()] = lan::Json::array();
        }
        const QByteArray text = QByteArray::fromStdString(reply.dump());
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(text.size()) + "\r\n\r\n" + text);
    }

    QTcpServer _server;
    quint16 _target = 0;
    quint16 _port = 0;
    QList<QPointer<QTcpSocket>> _sockets;
    QHash<QTcpSocket*, QByteArray> _buffers;
};

}  // namespace kalvo::test

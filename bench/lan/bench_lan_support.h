// What the two LAN benchmarks share: waiting on the event loop, one HTTP
// exchange on a kept-open connection, the raw loopback server they compare
// with, and the Doctor PC serving the generated clinic.
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

#include "core/database/database.h"
#include "core/settings/local_settings.h"
#include "generated_clinic.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/password_digest.h"
#include "services/lan/lan_host_service.h"

namespace kalvo::bench {

inline void waitFor(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Sends one request and reads its whole answer (headers and a body of the
// length they give).
inline QByteArray exchange(QTcpSocket& socket, const QByteArray& request) {
    socket.write(request);
    QByteArray got;
    qsizetype expected = -1;
    waitFor([&] {
        got += socket.readAll();
        if (expected < 0) {
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end < 0) return false;
            const qsizetype at = got.toLower().indexOf("content-length: ");
            const qsizetype lineEnd = got.indexOf("\r\n", at);
            expected = end + 4 + got.mid(at + 16, lineEnd - at - 16).toLongLong();
        }
        return got.size() >= expected;
    });
    return got;
}

// Answers each whole request at once with the bytes stored for its path.
class RawServer : public QTcpServer {
public:
    QHash<QByteArray, QByteArray> answers;
    RawServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (auto* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray in = socket->readAll();
                    if (in.contains("\r\n\r\n")) socket->write(answers.value(in.split(' ').value(1)));
                });
            }
        });
    }
};

// The Doctor PC: the generated clinic (of `shape`) in the database with the
// administrator "bench" (password "bench"), served on a free loopback port.
class BenchDoctorPc {
public:
    explicit BenchDoctorPc(const db::Database& database, LanHostService::RecordStored recordStored = {},
                           const ClinicShape& shape = {}) {
        generateClinic(database, shape);
        db::Row user = db::Row::object();
        user["id"] = "benchuser";
        user["username"] = "bench";
        user["password"] = hashPassword("bench").toStdString();
        user["role"] = "admin";
        user["created_at"] = 1;
        user["updated_at"] = 1;
        awaitOrExit(database.insert("users", user));
        awaitOrExit(_settings.ready());
        awaitOrExit(_auth.ready());
        _host = std::make_unique<LanHostService>(_settings, _auth, LoopbackLanEndpoints().endpoints(), LanHostLimits(),
                                                 std::move(recordStored));
        awaitOrExit(_host->startHost());
    }

    LanHostService& host() { return *_host; }

private:
    LocalSettings _settings;
    LocalAuthService _auth;
    std::unique_ptr<LanHostService> _host;
};

}  // namespace kalvo::bench

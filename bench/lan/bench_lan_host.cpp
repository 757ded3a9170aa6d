// Times the Doctor PC's four list GETs over loopback on a generated clinic
// (20,000 patients, 100,000 appointments), each request on a kept-open
// connection, beside a raw loopback server that answers the same request with
// the same bytes at once. Prints the medians and their ratio.
// Run on demand: build/bench/bench_lan_host [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_seams.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "core/settings/local_settings.h"
#include "generated_clinic.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/password_digest.h"
#include "services/lan/lan_host_service.h"

using namespace kalvo;

namespace {

void waitFor(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Sends one request and reads its whole answer (headers and a body of the
// length they give).
QByteArray exchange(QTcpSocket& socket, const QByteArray& request) {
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Answers every request it reads with the bytes it was given.
class RawServer : public QTcpServer {
public:
    QByteArray answer;
    RawServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (auto* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray in = socket->readAll();
                    if (in.contains("\r\n\r\n")) socket->write(answer);
                });
            }
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir dir;
    bench::installBenchSeams(dir.path());
    lanHostEndpointsSeam().install(std::make_shared<LoopbackLanEndpoints>());

    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    bench::generateClinic(database);
    db::Row user = db::Row::object();
    user["id"] = "benchuser";
    user["username"] = "bench";
    user["password"] = hashPassword("bench").toStdString();
    user["role"] = "admin";
    user["created_at"] = 1;
    user["updated_at"] = 1;
    bench::awaitOrExit(database.insert("users", user));

    LocalSettings settings;
    bench::awaitOrExit(settings.ready());
    LocalAuthService auth;
    bench::awaitOrExit(auth.ready());
    LanHostService host(settings, auth, LoopbackLanEndpoints().endpoints());
    bench::awaitOrExit(host.startHost());
    if (!host.isRunning()) {
        std::fprintf(stderr, "the host did not start\n");
        return 1;
    }

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, host.serverPort());
    waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; });
    const QByteArray loginBody = R"({"username":"bench","password":"bench"})";
    const QByteArray login = exchange(client, "POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                                  QByteArray::number(loginBody.size()) + "\r\n\r\n" + loginBody);
    const qsizetype at = login.indexOf("\"token\":\"") + 9;
    const QByteArray token = login.mid(at, 15);

    RawServer raw;
    raw.listen(QHostAddress::LocalHost, 0);
    QTcpSocket rawClient;
    rawClient.connectToHost(QHostAddress::LocalHost, raw.serverPort());
    waitFor([&] { return rawClient.state() == QAbstractSocket::ConnectedState; });

    std::printf("%-22s %10s %10s %10s %7s\n", "route", "bytes", "host ms", "raw ms", "ratio");
    for (const char* path : {"/users/sync", "/doctors/sync", "/patients/basic", "/appointments/basic"}) {
        const QByteArray request = QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token +
                                   "\r\n\r\n";
        std::vector<double> hosted;
        std::vector<double> copied;
        QByteArray answer;
        QElapsedTimer timer;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            answer = exchange(client, request);
            hosted.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        raw.answer = answer;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            exchange(rawClient, request);
            copied.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double h = median(hosted);
        const double r = median(copied);
        std::printf("%-22s %10lld %10.2f %10.2f %7.1f\n", path, static_cast<long long>(answer.size()), h, r, h / r);
    }
    bench::awaitOrExit(host.stopHost());
    return 0;
}

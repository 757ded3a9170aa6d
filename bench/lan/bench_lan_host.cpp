// Times the Doctor PC's four list GETs over loopback on a generated clinic
// (20,000 patients, 100,000 appointments), each request on a kept-open
// connection, beside a raw loopback server that answers the same request with
// the same bytes at once. Prints the medians and their ratio.
// Run on demand: build/bench/bench_lan_host [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_lan_support.h"
#include "bench_seams.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "services/lan/lan_host_service.h"

using namespace kalvo;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir dir;
    bench::installBenchSeams(dir.path());
    lanHostEndpointsSeam().install(std::make_shared<LoopbackLanEndpoints>());

    bench::BenchDoctorPc doctorPc(bench::awaitOrExit(db::DatabaseHelper::database()));
    LanHostService& host = doctorPc.host();
    if (!host.isRunning()) {
        std::fprintf(stderr, "the host did not start\n");
        return 1;
    }

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, host.serverPort());
    bench::waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; });
    const QByteArray loginBody = R"({"username":"bench","password":"bench"})";
    const QByteArray login = bench::exchange(client, "POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                                  QByteArray::number(loginBody.size()) + "\r\n\r\n" + loginBody);
    const qsizetype at = login.indexOf("\"token\":\"") + 9;
    const QByteArray token = login.mid(at, 15);

    bench::RawServer raw;
    raw.listen(QHostAddress::LocalHost, 0);
    QTcpSocket rawClient;
    rawClient.connectToHost(QHostAddress::LocalHost, raw.serverPort());
    bench::waitFor([&] { return rawClient.state() == QAbstractSocket::ConnectedState; });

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
            answer = bench::exchange(client, request);
            hosted.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        raw.answers.insert(path, answer);
        for (int i = 0; i < runs; ++i) {
            timer.start();
            bench::exchange(rawClient, request);
            copied.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double h = median(hosted);
        const double r = median(copied);
        std::printf("%-22s %10lld %10.2f %10.2f %7.1f\n", path, static_cast<long long>(answer.size()), h, r, h / r);
    }
    bench::awaitOrExit(host.stopHost());
    return 0;
}

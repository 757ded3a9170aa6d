// Times a receptionist PC's full synchronisation from a Doctor PC with a
// generated clinic (20,000 patients, 100,000 appointments; the Doctor PC
// lists at most 1,000 of each), over loopback, beside a raw loopback server
// that answers the same four requests with the same bytes at once. The
// Doctor PC runs in a child process of this program, so each side has a
// database of its own: the child the clinic file, this process the
// in-memory database of a receptionist PC. Prints the first
// synchronisation, the median of later ones, the raw transfer and the ratio.
// Run on demand: build/bench/bench_lan_client [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_lan_support.h"
#include "bench_runs.h"
#include "bench_seams.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/session_hooks.h"
#include "services/lan/lan_client_service.h"
#include "services/lan/lan_host_service.h"
#include "utils/timers.h"

using namespace kalvo;

namespace {

class ClientMode : public LanMode {
public:
    QString current() const override { return QStringLiteral("client"); }
};

// The specified lengths, but a Doctor PC reached by its manual address is
// not checked again while the benchmark runs.
class QuietHeartbeat : public QtTimers {
public:
    std::chrono::milliseconds length(Interval interval) const override {
        if (interval == Interval::lanHeartbeat || interval == Interval::lanFallbackSync)
            return std::chrono::hours(1);
        return QtTimers::length(interval);
    }
};

// The Doctor PC: the clinic file, the user "bench", the host on a free
// loopback port. Prints "ready <port>" and serves until it is ended.
int runHost(QCoreApplication& app, const QString& folder) {
    bench::installBenchSeams(folder);
    bench::BenchDoctorPc doctorPc(bench::awaitOrExit(db::DatabaseHelper::database()));
    if (!doctorPc.host().isRunning()) return 1;
    std::printf("ready %d\n", doctorPc.host().serverPort());
    std::fflush(stdout);
    return app.exec();
}

const char* const kPaths[] = {"/doctors/sync", "/users/sync", "/patients/basic", "/appointments/basic"};

}  // namespace

int main(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--host") return runHost(app, QString::fromLocal8Bit(argv[2]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    QTemporaryDir dir;
    QProcess doctorPc;
    doctorPc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    doctorPc.start(app.applicationFilePath(), {QStringLiteral("--host"), dir.filePath(QStringLiteral("doctor"))});
    QByteArray ready;
    bench::waitFor([&] {
        while (doctorPc.canReadLine()) {
            ready = doctorPc.readLine().trimmed();
            if (ready.startsWith("ready ")) return true;
        }
        return doctorPc.state() == QProcess::NotRunning;
    });
    if (!ready.startsWith("ready ")) {
        std::fprintf(stderr, "the Doctor PC did not start\n");
        return 1;
    }
    const QByteArray port = ready.mid(6);
    const QString address = QStringLiteral("127.0.0.1:") + QString::fromLatin1(port);

    installCoreSeams();
    foldersSeam().install(std::make_shared<bench::OneFolder>(dir.filePath(QStringLiteral("reception"))));
    lanModeSeam().install(std::make_shared<ClientMode>());
    timersSeam().install(std::make_shared<QuietHeartbeat>());
    sessionHooksSeam().install(std::make_shared<NoStoresOrPanels>());
    LocalSettings settings;
    bench::awaitOrExit(settings.ready());
    LocalAuthService auth;
    bench::awaitOrExit(auth.ready());
    LoginController form([](const QString&, const QString&) {});
    ObservableState<bool> loggedIn(false);
    OfflineLoginService login(auth, form, loggedIn);
    bench::awaitOrExit(login.ready());
    LanClientService client(settings, auth, login, loggedIn, {QHostAddress(QHostAddress::LocalHost), 0});

    // The first synchronisation is the one the log-in's adoption starts.
    QElapsedTimer clock;
    clock.start();
    double started = -1;
    double finished = -1;
    Subscription lines = client.diagnosticLogStream().listen([&](const QStringList& log) {
        if (log.isEmpty()) return;
        if (started < 0 && log.last().contains(QLatin1String("Starting LAN data sync"))) started = clock.nsecsElapsed() / 1e6;
        const QString& line = log.last();
        if (started >= 0 && finished < 0 &&
            (line.contains(QLatin1String("LAN data sync completed")) || line.contains(QLatin1String("LAN data sync failed"))))
            finished = clock.nsecsElapsed() / 1e6;
    });
    bench::awaitOrExit(client.connectAsReceptionist(address, QStringLiteral("bench"), QStringLiteral("bench")));
    bench::waitFor([&] { return finished >= 0 && !client.isSyncing(); });
    const double first = finished - started;

    const double later = bench::medianMs(runs, [&](int) {
        bench::awaitOrExit(client.syncNow());
    });
    // The four answers fetched and decoded, nothing stored: what the
    // synchronisation spends on the Doctor PC and the wire.
    const double fetched = bench::medianMs(runs, [&](int) {
        for (const char* path : kPaths) bench::awaitOrExit(client.request(QString::fromLatin1(path)));
    });

    // The same four answers, as the Doctor PC sent them, from a raw server.
    QTcpSocket direct;
    direct.connectToHost(QHostAddress::LocalHost, quint16(port.toUInt()));
    bench::waitFor([&] { return direct.state() == QAbstractSocket::ConnectedState; });
    const QByteArray body = R"({"username":"bench","password":"bench"})";
    const QByteArray answer = bench::exchange(direct, "POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                                   QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const QByteArray token = answer.mid(answer.indexOf("\"token\":\"") + 9, 15);
    bench::RawServer raw;
    raw.listen(QHostAddress::LocalHost, 0);
    qint64 bytes = 0;
    std::vector<QByteArray> requests;
    for (const char* path : kPaths) {
        const QByteArray request = QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token +
                                   "\r\n\r\n";
        raw.answers.insert(path, bench::exchange(direct, request));
        bytes += raw.answers.value(path).size();
        requests.push_back(request);
    }
    QTcpSocket rawClient;
    rawClient.connectToHost(QHostAddress::LocalHost, raw.serverPort());
    bench::waitFor([&] { return rawClient.state() == QAbstractSocket::ConnectedState; });
    const double copied = bench::medianMs(runs, [&](int) {
        for (const QByteArray& request : requests) bench::exchange(rawClient, request);
    });

    std::printf("%-34s %10s %10s\n", "receptionist synchronisation", "bytes", "ms");
    std::printf("%-34s %10lld %10.2f\n", "first (empty in-memory database)", static_cast<long long>(bytes), first);
    std::printf("%-34s %10lld %10.2f\n", "later (median)", static_cast<long long>(bytes), later);
    std::printf("%-34s %10lld %10.2f\n", "fetched, not stored (median)", static_cast<long long>(bytes), fetched);
    std::printf("%-34s %10lld %10.2f\n", "raw loopback transfer (median)", static_cast<long long>(bytes), copied);
    std::printf("ratio first/raw %.1f, later/raw %.1f\n", first / copied, later / copied);

    doctorPc.kill();
    doctorPc.waitForFinished();
    db::DatabaseHelper::shutdown();
    return 0;
}

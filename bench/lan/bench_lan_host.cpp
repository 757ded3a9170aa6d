// Times the Doctor PC's LAN host on a generated clinic (20,000 patients,
// 100,000 appointments):
// - the four list GETs over loopback, each on a kept-open connection,
//   beside a raw loopback server answering the same bytes at once, and for
//   the patient and appointment lists beside a whole run of the sqlite3
//   command-line shell ("sqlite3 -json") with the same query on the same
//   file;
// - 200 patient POSTs sent at once over 60 connections from four addresses
//   while a fifth asks for /health again and again: the time until all are
//   answered and the slowest health answer, without and with the store
//   reload that start-up wires to every stored record;
// - the same with 200 appointment POSTs over 40 connections from 20
//   addresses, the stores taking each record as the program does, and
//   single appointment POSTs one after the other: the longest the window's
//   thread went without turning for one (aims: every /health within 100 ms, the burst answered
//   within 2 s at 20k/100k; one POST's stall under 10 ms at 100k/500k).
// With "--large" the clinic has 100,000 patients and 500,000 appointments.
// Prints medians. Run on demand: build/bench/bench_lan_host [--large] [runs]
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_lan_support.h"
#include "bench_seams.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "features/wiring/initialize_stores.h"
#include "features/appointments/appointments.h"
#include "features/patients/patients.h"
#include "services/lan/lan_host_service.h"
#include "services/lan/lan_wire.h"

using namespace kalvo;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A whole run of the command-line shell printing the query's rows as JSON;
// negative when it cannot run.
double shellRunMs(const QString& file, const QString& sql, qint64* bytes) {
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-json"), file, sql});
    if (!shell.waitForFinished(60000) || shell.exitCode() != 0) return -1;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *bytes = shell.readAllStandardOutput().size();
    return ms;
}

struct PostBurst {
    double allAnsweredMs = 0;
    int answered = 0;
    int failed = 0;
    int healthAnswers = 0;
    double slowestHealthMs = 0;
    double medianHealthMs = 0;
    // The longest the event loop went without turning (a 1 ms timer's
    // longest gap): what any answer of this process can wait at least.
    double longestStallMs = 0;
};

// A patient POST's body, or an appointment's for one of the generated
// patients and doctors, a day apart each and in the future.
QByteArray patientBody(int i) { return R"({"name":"Burst )" + QByteArray::number(i) + R"(","birth":1990,"gender":0})"; }

QByteArray appointmentBody(int i, int patients) {
    const qint64 date = QDateTime(QDate::currentDate().addDays(400 + i), QTime(10, 0)).toMSecsSinceEpoch();
    return R"({"patientId":"p)" + QByteArray::number(i * 7 % patients).rightJustified(14, '0') +
           R"(","operatorIds":["d)" + QByteArray::number(i % bench::kGeneratedDoctors) + R"("],"date":)" +
           QByteArray::number(date) + R"(,"time":"10:00","price":100,"paid":0,"isDone":false})";
}

struct BurstShape {
    const char* path;
    std::function<QByteArray(int)> body;
    int addresses;
    int connectionsPerAddress;
};

QByteArray postRequest(const char* path, const QByteArray& token, const QByteArray& body) {
    return QByteArray("POST ") + path + " HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// `posts` POSTs written at once over connections from the shape's
// addresses; meanwhile one more address asks for /health, each time its
// last answer came.
PostBurst postBurst(quint16 port, const QByteArray& token, int posts, const BurstShape& shape) {
    // The host counts the last burst's connections until it sees them
    // close; a burst beyond its bound of connections would be refused.
    QElapsedTimer closing;
    closing.start();
    bench::waitFor([&] { return closing.elapsed() >= 300; });
    std::vector<std::unique_ptr<QTcpSocket>> posters;
    for (int from = 1; from <= shape.addresses; ++from) {
        for (int i = 0; i < shape.connectionsPerAddress; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(from)), 0);
            socket->connectToHost(QHostAddress::LocalHost, port);
            posters.push_back(std::move(socket));
        }
    }
    QTcpSocket health;
    health.bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(shape.addresses + 1)), 0);
    health.connectToHost(QHostAddress::LocalHost, port);
    bench::waitFor([&] {
        return health.state() == QAbstractSocket::ConnectedState &&
               std::all_of(posters.begin(), posters.end(),
                           [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
    });

    PostBurst burst;
    std::vector<QByteArray> got(posters.size());
    for (size_t i = 0; i < posters.size(); ++i) {
        QObject::connect(posters[i].get(), &QTcpSocket::readyRead, posters[i].get(), [&, i] {
            got[i] += posters[i]->readAll();
            // Whole answers only: each ends with its small JSON body.
            qsizetype at = 0;
            while ((at = got[i].indexOf("\r\n\r\n{", at)) >= 0) {
                const qsizetype end = got[i].indexOf('}', at);
                if (end < 0) break;
                const QByteArray answer = got[i].left(end + 1);
                if (answer.startsWith("HTTP/1.1 200")) ++burst.answered;
                else ++burst.failed;
                got[i].remove(0, end + 1);
                at = 0;
            }
        });
    }
    QElapsedTimer all;
    all.start();
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        burst.longestStallMs = std::max(burst.longestStallMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.start();
    });
    ticks.start();
    for (int i = 0; i < posts; ++i)
        posters[size_t(i) % posters.size()]->write(postRequest(shape.path, token, shape.body(i)));
    std::vector<double> healthMs;
    QElapsedTimer asked;
    QByteArray healthGot;
    bool waiting = false;
    bench::waitFor([&] {
        if (burst.answered + burst.failed < posts) {
            if (!waiting) {
                health.write("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
                asked.start();
                waiting = true;
            }
        } else if (burst.allAnsweredMs == 0) {
            burst.allAnsweredMs = double(all.nsecsElapsed()) / 1e6;
        }
        if (waiting) {
            healthGot += health.readAll();
            if (healthGot.endsWith('}')) {
                healthMs.push_back(double(asked.nsecsElapsed()) / 1e6);
                healthGot.clear();
                waiting = false;
            }
        }
        return burst.allAnsweredMs > 0 && !waiting;
    });
    burst.healthAnswers = int(healthMs.size());
    if (!healthMs.empty()) {
        burst.slowestHealthMs = *std::max_element(healthMs.begin(), healthMs.end());
        burst.medianHealthMs = median(healthMs);
    }
    return burst;
}

// One appointment POST at a time, each once the last is answered and the
// stores have taken it: the longest gap of a 1 ms timer over each, median
// and slowest.
struct SingleStalls {
    double medianMs = 0;
    double slowestMs = 0;
};

SingleStalls singlePostStalls(quint16 port, const QByteArray& token, int count, int firstBody, int patients) {
    QTcpSocket poster;
    poster.connectToHost(QHostAddress::LocalHost, port);
    bench::waitFor([&] { return poster.state() == QAbstractSocket::ConnectedState; });
    std::vector<double> stalls;
    for (int i = 0; i < count; ++i) {
        double longest = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.start();
        });
        ticks.start();
        bench::exchange(poster, postRequest("/appointments/basic", token, appointmentBody(firstBody + i, patients)));
        // The store takes the row after the answer; a few ticks see it in.
        QElapsedTimer after;
        after.start();
        bench::waitFor([&] { return after.elapsed() >= 150; });
        stalls.push_back(longest);
    }
    return {median(stalls), *std::max_element(stalls.begin(), stalls.end())};
}

}  // namespace

int main(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool large = args.removeAll(QStringLiteral("--large")) > 0;
    const int runs = !args.isEmpty() ? std::max(1, args.first().toInt()) : 9;
    bench::ClinicShape shape;
    if (large) {
        shape.patients = 100000;
        shape.appointments = 500000;
    }
    std::printf("clinic: %d patients, %d appointments\n", shape.patients, shape.appointments);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    bench::installBenchSeams(dir.path());
    lanHostEndpointsSeam().install(std::make_shared<LoopbackLanEndpoints>());

    // From the second burst on, as the program wires it: each stored record
    // is taken into its store.
    auto takeIntoStores = std::make_shared<bool>(false);
    bench::BenchDoctorPc doctorPc(bench::awaitOrExit(db::DatabaseHelper::database()),
                                  [takeIntoStores](const QString& table, const QString& id) {
                                      if (!*takeIntoStores) return;
                                      Pending<void> taken = table == QLatin1String("patients")
                                                                ? patients().takeStoredRows({id})
                                                                : appointments().takeStoredRows({id});
                                      taken.subscribe([] {}, [](std::exception_ptr) {});
                                  },
                                  shape);
    LanHostService& host = doctorPc.host();
    if (!host.isRunning()) {
        std::fprintf(stderr, "the host did not start\n");
        return 1;
    }
    const QString file = db::DatabaseHelper::getDbFilePath();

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

    std::printf("%-22s %10s %10s %10s %7s %12s %12s\n", "route", "bytes", "host ms", "raw ms", "ratio", "sqlite3 ms",
                "sqlite3 B");
    const QHash<QByteArray, QString> shellQueries{{"/patients/basic", lan::patientListQuery()},
                                                  {"/appointments/basic", lan::appointmentListQuery()}};
    for (const char* path : {"/users/sync", "/doctors/sync", "/patients/basic", "/appointments/basic"}) {
        const QByteArray request = QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\nauthorization: Bearer " + token +
                                   "\r\n\r\n";
        std::vector<double> hosted;
        std::vector<double> copied;
        std::vector<double> shell;
        qint64 shellBytes = 0;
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
        if (shellQueries.contains(path)) {
            for (int i = 0; i < runs; ++i) shell.push_back(shellRunMs(file, shellQueries.value(path), &shellBytes));
        }
        const double h = median(hosted);
        const double r = median(copied);
        std::printf("%-22s %10lld %10.2f %10.2f %7.1f", path, static_cast<long long>(answer.size()), h, r, h / r);
        if (shell.empty()) std::printf(" %12s %12s\n", "-", "-");
        else std::printf(" %12.2f %12lld\n", median(shell), static_cast<long long>(shellBytes));
    }

    constexpr int kPosts = 200;
    std::printf("\n%-34s %10s %9s %7s %8s %12s %12s %10s\n", "200 patient POSTs at once", "all ms", "answered",
                "failed", "health", "slowest ms", "median ms", "stall ms");
    auto printBurst = [](const char* label, const PostBurst& burst) {
        std::printf("%-34s %10.1f %9d %7d %8d %12.1f %12.1f %10.1f\n", label, burst.allAnsweredMs, burst.answered,
                    burst.failed, burst.healthAnswers, burst.slowestHealthMs, burst.medianHealthMs,
                    burst.longestStallMs);
    };
    const BurstShape patientPosts{"/patients/basic", &patientBody, 4, 15};
    printBurst("no store reload", postBurst(host.serverPort(), token, kPosts, patientPosts));
    // As at the program's start-up, the host serves the stores once they
    // have read their tables.
    bench::awaitOrExit(initializeStores().then([] { return firstStoreLoads(); }));
    *takeIntoStores = true;
    printBurst("with the stores taking each record", postBurst(host.serverPort(), token, kPosts, patientPosts));

    const int patientCount = shape.patients;
    const BurstShape appointmentPosts{"/appointments/basic",
                                      [patientCount](int i) { return appointmentBody(i, patientCount); }, 20, 2};
    std::printf("\n%-34s %10s %9s %7s %8s %12s %12s %10s\n", "200 appointment POSTs, 20 PCs", "all ms", "answered",
                "failed", "health", "slowest ms", "median ms", "stall ms");
    printBurst("with the stores taking each record", postBurst(host.serverPort(), token, kPosts, appointmentPosts));
    const qsizetype storedBefore = appointments().records().size();
    constexpr int kSingles = 15;
    const SingleStalls single = singlePostStalls(host.serverPort(), token, kSingles, kPosts, patientCount);
    std::printf("\none appointment POST, the window thread's longest stall: median %.1f ms, slowest %.1f ms "
                "(aim under 10 ms at 100k/500k); the store took %lld of %d\n",
                single.medianMs, single.slowestMs, static_cast<long long>(appointments().records().size() - storedBefore),
                kSingles);
    bench::awaitOrExit(host.stopHost());
    return 0;
}

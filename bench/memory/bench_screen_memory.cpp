// The whole program over the generated clinic (20,000 patients, 100,000
// appointments; with "--large" 100,000 and 500,000): started as main()
// starts it, an administrator logged in, then every main screen chosen
// twice through the route table as a click on the pane chooses it, each
// time until its tables are read again and its screen drawn. It prints how
// long the window took to show from the start of the process and the
// process's memory (peak and present resident size) after log-in and after
// each round of visits. The file is made by a child run of this program.
// Run on demand: build/bench/bench_screen_memory [--large] [--clinic DIR]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

#include "app/shell/kalvo_app.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "bench_runs.h"
#include "bench_seams.h"
#include "counted_loads.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "features/wiring/initialize_stores.h"
#include "generated_clinic.h"
#include "process_memory.h"
#include "services/app_state/launch.h"
#include "services/lan/lan_client_endpoints.h"
#include "services/lan/lan_host_endpoints.h"

using namespace kalvo;

namespace {

constexpr int kRounds = 2;

bench::ClinicShape shapeFor(bool large) {
    bench::ClinicShape shape;
    if (large) {
        shape.patients = 5 * bench::kGeneratedPatients;
        shape.appointments = 5 * bench::kGeneratedAppointments;
    }
    return shape;
}

void generate(const QString& folder, bool large) {
    bench::installBenchSeams(folder);
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    bench::generateClinic(database, shapeFor(large));
    db::DatabaseHelper::shutdown();
}

// What the program's allocations hold now, in megabytes, whatever the
// allocator keeps of what was freed.
double heapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Seconds since this process was started, as the kernel counts it.
double secondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return now - startTicks / double(sysconf(_SC_CLK_TCK));
}

// Lets the program run until nothing more happens for a moment: the loads
// a visit started (each starts when the one before it has ended) and what
// their records make the screen draw.
void runUntilQuiet(const bench::CountedLoads& loads) {
    for (;;) {
        bench::settle();
        const int started = loads.started();
        QElapsedTimer quiet;
        quiet.start();
        while (loads.running() > 0 || quiet.elapsed() < 50) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (loads.running() > 0) quiet.restart();
        }
        bench::settle();
        if (loads.started() == started && loads.running() == 0) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool large = args.contains(QStringLiteral("--large"));
    if (args.size() >= 3 && args[1] == QLatin1String("--generate")) {
        generate(args[2], large);
        return 0;
    }
    QTemporaryDir scratch;
    QString folder = scratch.path();
    const qsizetype clinicAt = args.indexOf(QStringLiteral("--clinic"));
    const bool madeBefore = clinicAt > 0 && clinicAt + 1 < args.size();
    if (madeBefore) {
        folder = args[clinicAt + 1];
    } else {
        QStringList child{QStringLiteral("--generate"), folder};
        if (large) child << QStringLiteral("--large");
        if (QProcess::execute(app.applicationFilePath(), child) != 0) {
            std::fprintf(stderr, "generating the clinic file failed\n");
            return 1;
        }
    }
    // From the start of the process; with a clinic made here, from the
    // moment it was made.
    const double startedAt = madeBefore ? 0.0 : secondsSinceProcessStart();

    // As main() starts the program, over the clinic's folder, the LAN
    // services on loopback only.
    lanHostEndpointsSeam().install(std::make_shared<LoopbackLanEndpoints>());
    lanClientEndpointsSeam().install(std::make_shared<LoopbackLanClientEndpoints>());
    KalvoProgram program;
    bench::installBenchSeams(folder);
    auto loads = std::make_shared<bench::CountedLoads>(routeLoadersSeam().install(nullptr));
    routeLoadersSeam().install(loads);
    KalvoStartup::Options options;
    options.lanMode = [] { return QStringLiteral("server"); };
    options.makeRootView = [] { return new KalvoApp(); };
    KalvoStartup startup(options);
    bench::awaitOrExit(startup.start());
    bench::awaitOrExit(startup.afterFirstFrame());
    const double shownAt = secondsSinceProcessStart();
    bench::awaitOrExit(firstStoreLoads());
    const double loadedAt = secondsSinceProcessStart();
    const double beforeLogIn = bench::residentMb("VmHWM");

    currentUserSeam().install(std::make_shared<bench::Administrator>());
    launch().loggedIn.set(true);
    startup.window()->resize(1400, 900);
    runUntilQuiet(*loads);
    const double afterLogIn = bench::residentMb("VmRSS");

    std::printf("the whole program over %d patients and %d appointments\n", shapeFor(large).patients,
                shapeFor(large).appointments);
    std::printf("  window shown after the start of the program:   %8.2f s%s\n", shownAt - startedAt,
                large ? " (aim: under 2 s)" : "");
    std::printf("  ... its stores read:                           %8.2f s\n", loadedAt - startedAt);
    std::printf("  peak before log-in:                            %8.1f MB\n", beforeLogIn);
    std::printf("  after log-in: present %8.1f MB, peak %8.1f MB, allocated %8.1f MB\n", afterLogIn,
                bench::residentMb("VmHWM"), heapInUseMb());
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const size_t count = routes().allRoutes().size();
        for (size_t i = 0; i < count; ++i) {
            // The settings screen builds the table anew: keep the name.
            const QString identifier = routes().allRoutes().at(i)->identifier;
            routes().navigate(*routes().getByIdentifier(identifier));
            runUntilQuiet(*loads);
            std::printf("    %-12s present %8.1f MB, peak %8.1f MB, allocated %8.1f MB\n", qPrintable(identifier),
                        bench::residentMb("VmRSS"), bench::residentMb("VmHWM"), heapInUseMb());
        }
        std::printf("  after visiting every screen %s: present %8.1f MB, peak %8.1f MB (%.1f s)\n",
                    round == 1 ? "once" : "twice", bench::residentMb("VmRSS"), bench::residentMb("VmHWM"),
                    double(timer.elapsed()) / 1000.0);
    }
    std::printf("  aim: peak under %d MB after every screen twice\n", large ? 600 : 300);
    db::DatabaseHelper::shutdown();
    return 0;
}

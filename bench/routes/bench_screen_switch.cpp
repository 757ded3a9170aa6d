// Times a switch to each main screen as a click in the navigation pane makes
// it, over the generated clinic (20,000 patients, 100,000 appointments;
// with "--large" 100,000 and 500,000): the route table's selection (which
// starts its table loads), the pane showing the route's screen from what
// the stores hold, laid out and drawn — the screen final from memory — and
// apart from that the reload that follows: until the loads have ended, what
// they told has been delivered and the screen is drawn again. Each screen
// is timed coming from the one before it in the pane: the first time it is
// made, then again with nothing written since (the median of several
// rounds), and after another program changed one patient row in the file
// (so the tables are read again); the patients screen also coming from the
// settings screen. After every screen has been visited twice it prints the
// process's peak resident memory. The file is made by a child run of this
// program. With "--window" the screens are those of the whole program's
// window, started as main() starts it, in place of a navigation pane of
// their own. Run on demand:
// build/bench/bench_screen_switch [--large] [--window] [--clinic DIR]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <vector>

#include "app/shell/kalvo_app.h"
#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "bench_runs.h"
#include "bench_seams.h"
#include "common_widgets/theme.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "counted_loads.h"
#include "features/appointments/appointments.h"
#include "features/patients/patients.h"
#include "features/wiring/initialize_stores.h"
#include "generated_clinic.h"
#include "process_memory.h"
#include "services/app_state/launch.h"
#include "services/lan/lan_client_endpoints.h"
#include "services/lan/lan_host_endpoints.h"

using namespace kalvo;

namespace {

constexpr int kRounds = 5;
constexpr int kChangedRounds = 3;
const QString kSettings = QStringLiteral("settings");
const QString kPatients = QStringLiteral("patients");

bench::ClinicShape shapeFor(bool large) {
    bench::ClinicShape shape;
    shape.appointmentStepMs = 1'800'000;
    shape.receipts = 2000;
    if (large) {
        shape.patients = 5 * bench::kGeneratedPatients;
        shape.appointments = 5 * bench::kGeneratedAppointments;
        shape.receipts *= 5;
    }
    return shape;
}

// Another program renames one patient in the file.
void changeOnePatientElsewhere(const QString& file, int round) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    const QByteArray sql = QStringLiteral("UPDATE patients SET title = 'Renamed %1' WHERE rowid = 7").arg(round).toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// One switch: the screen final from memory, then the reload after it.
struct Switch {
    double memory = 0;
    double reload = 0;
};

struct Times {
    std::vector<double> memory;
    std::vector<double> reload;
    void add(const Switch& s) {
        memory.push_back(s.memory);
        reload.push_back(s.reload);
    }
};

}  // namespace

int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    const bool large = app.arguments().contains(QStringLiteral("--large"));
    const bool wholeWindow = app.arguments().contains(QStringLiteral("--window"));
    QTemporaryDir home;
    const bench::ClinicRun run = bench::clinicRun(
        app, home.path(),
        [large](const QString& folder) {
            bench::installBenchSeams(folder);
            bench::generateClinic(bench::awaitOrExit(db::DatabaseHelper::database()), shapeFor(large));
            db::DatabaseHelper::shutdown();
        },
        large ? QStringList{QStringLiteral("--large")} : QStringList{});
    if (run.exitCode) return *run.exitCode;
    // The real route loaders, screens and record context, as start-up has
    // them; the loads counted, to know when a selection's have ended.
    if (wholeWindow) {
        lanHostEndpointsSeam().install(std::make_shared<LoopbackLanEndpoints>());
        lanClientEndpointsSeam().install(std::make_shared<LoopbackLanClientEndpoints>());
    }
    // The whole program fills the seams still empty, as main() has it; the
    // bench's own go in after it there, and before it otherwise.
    if (!wholeWindow) bench::installBenchSeams(run.folder);
    KalvoProgram program;
    if (wholeWindow) bench::installBenchSeams(run.folder);
    auto loads = std::make_shared<bench::CountedLoads>(routeLoadersSeam().install(nullptr));
    routeLoadersSeam().install(loads);
    std::unique_ptr<KalvoStartup> startup;
    std::unique_ptr<NavigationPane> ownPane;
    QWidget* shown = nullptr;
    if (wholeWindow) {
        KalvoStartup::Options options;
        options.lanMode = [] { return QStringLiteral("server"); };
        options.makeRootView = [] { return new KalvoApp(); };
        startup = std::make_unique<KalvoStartup>(options);
        bench::awaitOrExit(startup->start());
        bench::awaitOrExit(startup->afterFirstFrame());
        bench::awaitOrExit(firstStoreLoads());
        currentUserSeam().install(std::make_shared<bench::Administrator>());
        launch().loggedIn.set(true);
        startup->window()->resize(1400, 900);
        shown = startup->window();
    } else {
        currentUserSeam().install(std::make_shared<bench::Administrator>());
        Theme::apply(ThemeMode::light);
        bench::awaitOrExit(initializeStores());
        bench::awaitOrExit(firstStoreLoads());
        bench::settle();
        ownPane = std::make_unique<NavigationPane>();
        ownPane->resize(1400, 900);
        ownPane->show();
        shown = ownPane.get();
    }
    bench::settle();
    const QString file = db::DatabaseHelper::getDbFilePath();

    // Laid out and drawn, with what was delivered meanwhile, but nothing
    // the database worker or other threads sent: their replies are the
    // reload's.
    auto drawn = [shown] {
        while (!DeliveryQueue::instance().isEmpty()) DeliveryQueue::instance().drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        shown->repaint();
    };
    // Until the loads the selection started have ended (each starts when
    // the one before it is taken in, in a delivery), what they told has
    // been delivered, and the screen is drawn.
    auto reloaded = [&] {
        for (;;) {
            while (loads->running() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            bench::settle();
            if (loads->running() == 0) break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        shown->repaint();
        bench::settle();
    };
    // A click in the pane: the selection, then the pane showing it.
    auto timedSwitch = [&](const QString& identifier) {
        Switch times;
        const Route* route = routes().getByIdentifier(identifier);
        if (!route) return times;
        QElapsedTimer timer;
        timer.start();
        routes().navigate(*route);
        // The window's frame follows the route table itself, in a delivery.
        if (ownPane) ownPane->refresh();
        drawn();
        times.memory = msSince(timer);
        timer.restart();
        reloaded();
        times.reload = msSince(timer);
        return times;
    };
    auto choose = [&](const QString& identifier) { timedSwitch(identifier); };

    QStringList screens;
    for (const auto& route : routes().allRoutes()) screens << route->identifier;
    // Each screen is reached from the one before it in the pane.
    auto comingFrom = [&](int i) { return screens.at((i + screens.size() - 1) % screens.size()); };

    std::map<QString, Switch> first;
    std::map<QString, Times> again;
    std::map<QString, Times> changed;
    Times patientsFromSettings;
    for (int i = 0; i < screens.size(); ++i) {
        choose(comingFrom(i));
        first[screens.at(i)] = timedSwitch(screens.at(i));
    }
    double peakAfterTwice = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < screens.size(); ++i) {
            choose(comingFrom(i));
            again[screens.at(i)].add(timedSwitch(screens.at(i)));
        }
        if (round == 0) peakAfterTwice = bench::residentMb("VmHWM");
    }
    for (int round = 0; round < kRounds; ++round) {
        choose(kSettings);
        patientsFromSettings.add(timedSwitch(kPatients));
    }
    for (int round = 0; round < kChangedRounds; ++round) {
        for (int i = 0; i < screens.size(); ++i) {
            choose(comingFrom(i));
            changeOnePatientElsewhere(file, round * int(screens.size()) + i);
            changed[screens.at(i)].add(timedSwitch(screens.at(i)));
        }
    }

    std::printf("screen switch over %lld patients and %lld appointments: the screen final from memory (aim: under "
                "100 ms), then the reload that follows\n",
                static_cast<long long>(patients().records().size()),
                static_cast<long long>(appointments().records().size()));
    std::printf("%-12s %21s %21s %21s\n", "", "first (ms)", "unchanged (median)", "one row changed (med.)");
    std::printf("%-12s %10s %10s %10s %10s %10s %10s\n", "screen", "memory", "reload", "memory", "reload", "memory",
                "reload");
    for (const QString& screen : std::as_const(screens)) {
        std::printf("%-12s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", qPrintable(screen), first[screen].memory,
                    first[screen].reload, median(again[screen].memory), median(again[screen].reload),
                    median(changed[screen].memory), median(changed[screen].reload));
    }
    std::printf("patients coming from settings (median): memory %.1f ms, reload %.1f ms\n",
                median(patientsFromSettings.memory), median(patientsFromSettings.reload));
    // The aim follows the clinic measured, which --clinic may hand in without --large.
    const bool largeClinic = static_cast<long long>(patients().records().size()) >= shapeFor(true).patients;
    std::printf("peak resident memory after every screen twice: %.1f MB (aim: under %d MB)\n", peakAfterTwice,
                largeClinic ? 600 : 300);
    db::DatabaseHelper::shutdown();
    return 0;
}

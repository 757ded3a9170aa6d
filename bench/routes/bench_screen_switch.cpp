// Times a switch to each main screen as a click in the navigation pane makes
// it, over the generated clinic (20,000 patients, 100,000 appointments):
// the route table's selection (its table loads), the pane showing the
// route's screen, until the loads have ended, what they told has been
// delivered and the screen is drawn. Each screen is timed coming from
// another one: the first time it is made, then again with nothing written
// since (the median of several rounds), and after another program changed
// one patient row in the file (so the tables are read again). The file is
// made by a child run of this program. Run on demand:
// build/bench/bench_screen_switch
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <vector>

#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_program.h"
#include "bench_runs.h"
#include "bench_seams.h"
#include "common_widgets/theme.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "features/appointments/appointments.h"
#include "features/wiring/initialize_stores.h"
#include "features/patients/patients.h"
#include "generated_clinic.h"

using namespace kalvo;

namespace {

constexpr int kRounds = 5;
constexpr int kChangedRounds = 3;

void generate(const QString& folder) {
    bench::installBenchSeams(folder);
    bench::generateClinic(bench::awaitOrExit(db::DatabaseHelper::database()), {1'800'000, 2000});
    db::DatabaseHelper::shutdown();
}

// Until the selection's loads have ended: they run one after another, each
// queued on the database worker once the one before it was taken in, so a
// few rounds of "the worker's queue has run, then what it told" see them
// through; then the screen is laid out and drawn.
void untilFinal(QWidget& window) {
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    for (int round = 0; round < 4; ++round) {
        bench::awaitOrExit(database.query(QStringLiteral("SELECT 1")));
        bench::settle();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
    bench::settle();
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
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    QTemporaryDir home;
    const bench::ClinicRun run = bench::clinicRun(app, home.path(), generate);
    if (run.exitCode) return *run.exitCode;
    bench::installBenchSeams(run.folder);
    // The real route loaders, screens and record context, as start-up has them.
    KalvoProgram program;
    currentUserSeam().install(std::make_shared<bench::Administrator>());
    Theme::apply(ThemeMode::light);
    bench::awaitOrExit(initializeStores());
    bench::awaitOrExit(firstStoreLoads());
    bench::settle();
    const QString file = db::DatabaseHelper::getDbFilePath();

    NavigationPane pane;
    pane.resize(1400, 900);
    pane.show();
    untilFinal(pane);

    QStringList screens;
    for (const auto& route : routes().allRoutes()) screens << route->identifier;
    // A click in the pane: the selection, then the pane showing it.
    auto choose = [&](const QString& identifier) {
        const Route* route = routes().getByIdentifier(identifier);
        if (!route) return;
        routes().navigate(*route);
        pane.refresh();
        untilFinal(pane);
    };
    auto timedSwitch = [&](const QString& identifier) {
        QElapsedTimer timer;
        timer.start();
        choose(identifier);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    // Each screen is reached from the one before it in the pane.
    auto comingFrom = [&](int i) { return screens.at((i + screens.size() - 1) % screens.size()); };

    std::map<QString, double> first;
    std::map<QString, std::vector<double>> again;
    std::map<QString, std::vector<double>> changed;
    for (int i = 0; i < screens.size(); ++i) {
        choose(comingFrom(i));
        first[screens.at(i)] = timedSwitch(screens.at(i));
    }
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < screens.size(); ++i) {
            choose(comingFrom(i));
            again[screens.at(i)].push_back(timedSwitch(screens.at(i)));
        }
    }
    for (int round = 0; round < kChangedRounds; ++round) {
        for (int i = 0; i < screens.size(); ++i) {
            choose(comingFrom(i));
            changeOnePatientElsewhere(file, round * int(screens.size()) + i);
            changed[screens.at(i)].push_back(timedSwitch(screens.at(i)));
        }
    }

    std::printf("screen switch over %lld patients and %lld appointments, until the screen is final (aim: under 100 ms)\n",
                static_cast<long long>(patients().records().size()),
                static_cast<long long>(appointments().records().size()));
    std::printf("%-12s %12s %22s %26s\n", "screen", "first (ms)", "unchanged (median, ms)", "one row changed (median, ms)");
    for (const QString& screen : std::as_const(screens)) {
        std::printf("%-12s %12.1f %22.1f %26.1f\n", qPrintable(screen), first[screen], median(again[screen]),
                    median(changed[screen]));
    }
    db::DatabaseHelper::shutdown();
    return 0;
}

// Times the statistics over the generated clinic spread over three years
// (20,000 patients, 100,000 appointments, 10,000 receipts), as an
// administrator: gathering a year's appointments and receipts, every
// series and distribution over that year's 366 days (with the lists
// gathered anew, and over lists already kept), the periods of ten years of
// days, and the whole statistics screen built again over the year. The
// first pass over a year is printed apart: it also fills what each patient
// keeps of its own visits. The file is made by a child run of this
// program. Run on demand: build/bench/bench_statistics
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_runs.h"
#include "bench_seams.h"
#include "common_widgets/widget_seams.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "features/appointments/appointments.h"
#include "features/expenses/expenses.h"
#include "features/wiring/initialize_stores.h"
#include "features/patients/patients.h"
#include "features/statistics/charts_controller.h"
#include "features/statistics/stats_screen.h"
#include "features/wiring/store_record_context.h"
#include "generated_clinic.h"

using namespace kalvo;

namespace {

constexpr int kRuns = 11;
constexpr int kReceipts = 10000;
// Three years of 366, 365 and 365 days over 100,000 appointments.
constexpr qint64 kStepMs = 1096LL * 86'400'000 / bench::kGeneratedAppointments;

void generate(const QString& folder) {
    bench::installBenchSeams(folder);
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    bench::ClinicShape shape;
    shape.appointmentStepMs = kStepMs;
    shape.receipts = kReceipts;
    bench::generateClinic(database, shape);
    db::DatabaseHelper::shutdown();
}

// Drops the kept lists as a change of the range does.
void dropLists() {
    chartsCtrl().selectedStart.set(chartsCtrl().selectedStart());
    bench::settle();
}

double everySeries() {
    const ChartsController& ctrl = chartsCtrl();
    double sink = 0;
    sink += double(ctrl.groupedAppointments().counts().size());
    for (double v : ctrl.groupedPayments()) sink += v;
    for (double v : ctrl.groupedExpenses()) sink += v;
    for (double v : ctrl.newPatients()) sink += v;
    for (const auto& pair : ctrl.doneAndMissedAppointments()) sink += pair[0] + pair[1];
    for (double v : ctrl.timeOfDayDistribution()) sink += v;
    for (double v : ctrl.dayOfWeekDistribution()) sink += v;
    for (double v : ctrl.dayOfMonthDistribution()) sink += v;
    for (double v : ctrl.monthOfYearDistribution()) sink += v;
    sink += ctrl.femaleMale()[0];
    return sink;
}

}  // namespace

int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    // "--clinic DIR" reads a clinic made before by "--generate DIR".
    QTemporaryDir home;
    const bench::ClinicRun run = bench::clinicRun(app, home.path(), generate);
    if (run.exitCode) return *run.exitCode;
    const QString& folder = run.folder;
    bench::installBenchSeams(folder);
    installWidgetSeams();
    installStoreRecordContext();
    currentUserSeam().install(std::make_shared<bench::Administrator>());
    bench::awaitOrExit(initializeStores());
    bench::awaitOrExit(firstStoreLoads());
    bench::awaitOrExit(expenses().load());
    bench::settle();

    ChartsController& ctrl = chartsCtrl();
    ctrl.selectedInterval.set(StatsInterval::days);
    ctrl.selectedStart.set(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    ctrl.selectedEnd.set(QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    ctrl.normalizeSelectedRange(false);
    bench::settle();
    const qsizetype days = ctrl.periods().size();

    QElapsedTimer first;
    first.start();
    double sink = everySeries();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    const size_t yearAppointments = ctrl.filteredAppointments()->size();
    const size_t yearReceipts = ctrl.filteredReceipts()->size();

    const double gatherMs = bench::medianMs(
        kRuns,
        [&](int) {
            sink += double(ctrl.filteredAppointments()->size());
            sink += double(ctrl.filteredReceipts()->size());
        },
        [](int) { dropLists(); });
    const double seriesColdMs = bench::medianMs(kRuns, [&](int) { sink += everySeries(); }, [](int) { dropLists(); });
    // The series alone over freshly gathered lists: what each patient of
    // the year tells (its gender, whether a visit is its first) read anew.
    auto gatherAnew = [&](int) {
        dropLists();
        sink += double(ctrl.filteredAppointments()->size() + ctrl.filteredReceipts()->size());
    };
    gatherAnew(0);
    const double seriesOverListsMs = bench::medianMs(kRuns, [&](int) { sink += everySeries(); }, gatherAnew);
    const double seriesWarmMs = bench::medianMs(kRuns, [&](int) { sink += everySeries(); }, [](int) {});

    // Each series alone, over lists already kept.
    const std::vector<std::pair<const char*, std::function<double()>>> each{
        {"periods", [&] { return double(ctrl.periods().size()); }},
        {"groupedAppointments", [&] { return double(ctrl.groupedAppointments().size()); }},
        {"groupedPayments", [&] { return double(ctrl.groupedPayments().size()); }},
        {"groupedExpenses", [&] { return double(ctrl.groupedExpenses().size()); }},
        {"newPatients", [&] { return double(ctrl.newPatients().size()); }},
        {"doneAndMissedAppointments", [&] { return double(ctrl.doneAndMissedAppointments().size()); }},
        {"timeOfDayDistribution", [&] { return ctrl.timeOfDayDistribution()[0]; }},
        {"femaleMale", [&] { return double(ctrl.femaleMale()[0]); }},
    };
    std::vector<std::pair<const char*, double>> eachMs;
    for (const auto& [name, series] : each)
        eachMs.emplace_back(name, bench::medianMs(kRuns, [&](int) { sink += series(); }, [](int) {}));

    ChartsController tenYears;
    tenYears.selectedStart.set(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    tenYears.selectedEnd.set(QDateTime(QDate(2029, 12, 31), QTime(0, 0)));
    qsizetype tenYearPeriods = 0;
    const double periodsMs = bench::medianMs(kRuns, [&](int) { tenYearPeriods = tenYears.periods().size(); }, [](int) {});

    StatsScreen screen;
    screen.resize(1300, 900);
    screen.show();
    bench::settle();
    const double screenMs = bench::medianMs(
        kRuns,
        [&](int) {
            screen.rebuild();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            screen.repaint();
        },
        [](int) { dropLists(); });

    std::printf("clinic: %d patients, %d appointments over 3 years, %d receipts\n", bench::kGeneratedPatients,
                bench::kGeneratedAppointments, kReceipts);
    std::printf("a year of days: %lld periods, %zu appointments, %zu receipts\n", static_cast<long long>(days),
                yearAppointments, yearReceipts);
    std::printf("first pass, every series and distribution:  %8.2f ms\n", firstMs);
    std::printf("gathering the year's appointments and receipts: %6.2f ms (median of %d)\n", gatherMs, kRuns);
    std::printf("every series and distribution, lists gathered: %6.2f ms\n", seriesColdMs);
    std::printf("every series and distribution over new lists:  %6.2f ms (target 100)\n", seriesOverListsMs);
    std::printf("every series and distribution, lists kept:     %6.2f ms\n", seriesWarmMs);
    for (const auto& [name, ms] : eachMs) std::printf("  %-28s %8.2f ms\n", name, ms);
    std::printf("periods of ten years of days (%lld):          %6.2f ms (target 5)\n",
                static_cast<long long>(tenYearPeriods), periodsMs);
    std::printf("statistics screen built again over the year:  %6.2f ms (target 500)\n", screenMs);
    std::fprintf(stderr, "(%g)\n", sink);
    return 0;
}

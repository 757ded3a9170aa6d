// Times the statistics over the generated clinic spread over three years
// (20,000 patients, 100,000 appointments, 10,000 receipts), as an
// administrator: gathering a year's appointments and receipts, every
// series and distribution over that year's 366 days (with the lists
// gathered anew, and over lists already kept), the periods of ten years of
// days, and the whole statistics screen built again over the year. The
// first pass over a year is printed apart: it also fills what each patient
// keeps of its own visits. Last, a change of one appointment (and of one
// receipt) before the year is chosen again, beside the year's lists read
// from the whole clinic as a new selection reads them. The file is made by
// a child run of this program; with "--large" the clinic has 100,000
// patients, 500,000 appointments and 50,000 receipts. Run on demand:
// build/bench/bench_statistics [--large] [--clinic DIR]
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

void generate(const QString& folder, bool large) {
    bench::installBenchSeams(folder);
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    const int scale = large ? 5 : 1;
    bench::ClinicShape shape;
    shape.patients = scale * bench::kGeneratedPatients;
    shape.appointments = scale * bench::kGeneratedAppointments;
    // Three years of 366, 365 and 365 days.
    shape.appointmentStepMs = 1096LL * 86'400'000 / shape.appointments;
    shape.receipts = scale * kReceipts;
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
    const bool large = app.arguments().contains(QStringLiteral("--large"));
    const bench::ClinicRun run = bench::clinicRun(
        app, home.path(), [large](const QString& folder) { generate(folder, large); },
        large ? QStringList{QStringLiteral("--large")} : QStringList{});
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

    // One appointment and one receipt of the year changed, then the year
    // chosen again: its lists and every series.
    const QString visitId = ctrl.filteredAppointments()->records[yearAppointments / 2].id;
    const QString receiptId = ctrl.filteredReceipts()->records[yearReceipts / 2].id;
    const double oneChangeMs = bench::medianMs(kRuns, [&](int i) {
        Appointment visit = *appointments().find(visitId);
        visit.paid += 1;
        visit.date = visit.date.addSecs(i % 2 == 0 ? 3600 : -3600);
        appointments().observableDict.set(visit);
        Expense receipt = *expenses().find(receiptId);
        receipt.amount += 1;
        expenses().observableDict.set(receipt);
        dropLists();
        sink += everySeries();
    });
    // The year's lists read from the whole clinic, as a selection not read
    // before reads them (a day more or less at the year's end each time).
    const QDateTime yearEnd = ctrl.selectedEnd();
    const double wholeClinicMs = bench::medianMs(kRuns, [&](int i) {
        ctrl.selectedEnd.set(yearEnd.addDays(i % 2 == 0 ? -1 : 0));
        bench::settle();
        sink += everySeries();
    });
    ctrl.selectedEnd.set(yearEnd);
    bench::settle();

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

    std::printf("clinic: %lld patients, %lld appointments over 3 years, %lld receipts\n",
                static_cast<long long>(patients().records().size()),
                static_cast<long long>(appointments().records().size()),
                static_cast<long long>(expenses().records().size()));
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
    std::printf("one appointment and one receipt changed, the year chosen again (every series): %6.2f ms\n",
                oneChangeMs);
    std::printf("the year's lists read from the whole clinic (every series):                    %6.2f ms\n",
                wholeClinicMs);
    std::fprintf(stderr, "(%g)\n", sink);
    return 0;
}

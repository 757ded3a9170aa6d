// Times the calendar screen over the generated clinic (100,000
// appointments, 48 a day): switching the selected day (the title bar and
// the day's timeline made anew, then drawn) and paging the month grid (42
// days with their badges, then drawn); beside them a plain loop over the
// same appointments that picks one day's, for comparison. The file is made
// by a child run of this program. Run on demand: build/bench/bench_calendar
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "app/panels/data_table_panels.h"
#include "bench_runs.h"
#include "bench_seams.h"
#include "common_widgets/calendar_grid/calendar_grid.h"
#include "common_widgets/open_panels.h"
#include "common_widgets/widget_seams.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "features/appointments/appointments.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/week_agenda_calendar.h"
#include "features/wiring/initialize_stores.h"
#include "features/wiring/record_openers.h"
#include "generated_clinic.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

constexpr int kRuns = 11;

void generate(const QString& folder) {
    bench::installBenchSeams(folder);
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    bench::generateClinic(database);
    db::DatabaseHelper::shutdown();
}

}  // namespace

int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    // "--clinic DIR" reads a clinic made before by "--generate DIR".
    QTemporaryDir home;
    const bench::ClinicRun run = bench::clinicRun(app, home.path(), generate);
    if (run.exitCode) return *run.exitCode;
    const QString& folder = run.folder;
    clock::pinLocalTimeZone();
    bench::installBenchSeams(folder);
    installWidgetSeams();
    openPanelsSeam().install(std::make_shared<PanelStackPanels>());
    installStoreRecordContext();
    currentUserSeam().install(std::make_shared<bench::Administrator>());
    bench::awaitOrExit(initializeStores());
    bench::awaitOrExit(firstStoreLoads());
    bench::settle();

    QElapsedTimer opening;
    const double cpuBefore = bench::threadCpuMs();
    opening.start();
    auto screen = std::make_unique<CalendarScreen>();
    screen->resize(1200, 900);
    screen->show();
    bench::settle();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    const double openCpuMs = bench::threadCpuMs() - cpuBefore;
    // Left and opened again, as a visit to the screen makes it anew.
    screen.reset();
    bench::settle();
    const double againCpuBefore = bench::threadCpuMs();
    opening.restart();
    screen = std::make_unique<CalendarScreen>();
    screen->resize(1200, 900);
    screen->show();
    bench::settle();
    const double againMs = double(opening.nsecsElapsed()) / 1e6;
    const double againCpuMs = bench::threadCpuMs() - againCpuBefore;
    WeekAgendaCalendar* calendar = screen->calendar();
    const QList<Appointment> items = appointments().filtered().values();

    // The days of the generated clinic: from 1 January 2024 on.
    const QDate first(2024, 3, 4);
    qsizetype shown = 0;
    const double dayMs = bench::medianMs(kRuns, [&](int i) {
        calendar->pickDay(first.addDays(i));
        bench::settle();
        shown += calendar->itemsForSelectedDay().size();
    });
    calendar->setFormat(CalendarFormat::month);
    bench::settle();
    const double monthMs = bench::medianMs(kRuns, [&](int) {
        calendar->grid()->turnPage(1);
        calendar->grid()->repaint();
        bench::settle();
    });
    // Picking a day of the next month: the grid pages there and the day is made.
    const double pickInNextMonthMs = bench::medianMs(kRuns, [&](int i) {
        calendar->pickDay(first.addMonths(i + 1));
        bench::settle();
    });

    volatile qsizetype sink = 0;
    const double plainMs = bench::medianMs(kRuns, [&](int i) {
        const QDate day = first.addDays(i);
        QList<const Appointment*> picked;
        for (const Appointment& a : items)
            if (a.date.date() == day) picked.push_back(&a);
        sink = sink + picked.size();
    });

    std::printf("calendar screen over %lld appointments (median of %d runs)\n", static_cast<long long>(items.size()),
                kRuns);
    std::printf("  opening the screen (once):                            %8.2f ms (aim: under 100 ms;"
                " this thread's CPU time %.2f ms)\n",
                openMs, openCpuMs);
    std::printf("  opening it again:                                     %8.2f ms (this thread's CPU time %.2f ms)\n",
                againMs, againCpuMs);
    std::printf("  switching the selected day (%lld a day, timeline):      %8.2f ms (aim: under 50 ms)\n",
                static_cast<long long>(shown / kRuns), dayMs);
    std::printf("  paging the month grid:                                %8.2f ms (aim: under 50 ms)\n", monthMs);
    std::printf("  picking a day of the next month (page and day):       %8.2f ms\n", pickInNextMonthMs);
    std::printf("  plain loop over the appointments picking one day's:   %8.2f ms\n", plainMs);
    screen.reset();
    bench::settle();
    db::DatabaseHelper::shutdown();
    return sink == -1 ? 1 : 0;
}

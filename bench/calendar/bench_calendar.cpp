// Times the calendar screen over the generated clinic (100,000
// appointments, 48 a day): switching the selected day (the title bar and
// the day's timeline made anew, then drawn) and paging the month grid (42
// days with their badges, then drawn); beside them a plain loop over the
// same appointments that picks one day's, for comparison. The file is made
// by a child run of this program. Run on demand: build/bench/bench_calendar
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "app/panels/data_table_panels.h"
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
#include "features/initialize_stores.h"
#include "features/record_openers.h"
#include "generated_clinic.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

constexpr int kRuns = 11;

class Administrator : public CurrentUserInfo {
public:
    QString currentUserId() const override { return QStringLiteral("admin"); }
    QString currentUserRole() const override { return QStringLiteral("admin"); }
    QString currentUserEmail() const override { return QString(); }
    bool hasPermission(const QString&) const override { return true; }
    void logout() override {}
};

void generate(const QString& folder) {
    bench::installBenchSeams(folder);
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    bench::generateClinic(database);
    db::DatabaseHelper::shutdown();
}

// Runs what is queued: deliveries, posted events, layouts and paints.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        while (!DeliveryQueue::instance().isEmpty()) QCoreApplication::processEvents();
    }
}

// Median of the runs, in milliseconds.
template <class Step>
double medianMs(Step step) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--generate")) {
        generate(args[2]);
        return 0;
    }
    // "--clinic DIR" reads a clinic made before by "--generate DIR".
    QTemporaryDir home;
    QString folder = home.path();
    if (args.size() == 3 && args[1] == QLatin1String("--clinic")) {
        folder = args[2];
    } else if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--generate"), folder}) != 0) {
        std::fprintf(stderr, "generating the clinic file failed\n");
        return 1;
    }
    clock::pinLocalTimeZone();
    bench::installBenchSeams(folder);
    installWidgetSeams();
    openPanelsSeam().install(std::make_shared<PanelStackPanels>());
    recordOpenersSeam().install(std::make_shared<NoRecordEditors>());
    installStoreRecordContext();
    setCurrentUserInfo(std::make_shared<Administrator>());
    bench::awaitOrExit(initializeStores());
    bench::awaitOrExit(firstStoreLoads());
    settle();

    QElapsedTimer opening;
    opening.start();
    auto screen = std::make_unique<CalendarScreen>();
    screen->resize(1200, 900);
    screen->show();
    settle();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    WeekAgendaCalendar* calendar = screen->calendar();
    const QList<Appointment> items = appointments().filtered().values();

    // The days of the generated clinic: from 1 January 2024 on.
    const QDate first(2024, 3, 4);
    qsizetype shown = 0;
    const double dayMs = medianMs([&](int i) {
        calendar->pickDay(first.addDays(i));
        settle();
        shown += calendar->itemsForSelectedDay().size();
    });
    calendar->setFormat(CalendarFormat::month);
    settle();
    const double monthMs = medianMs([&](int) {
        calendar->grid()->turnPage(1);
        calendar->grid()->repaint();
        settle();
    });
    // Picking a day of the next month: the grid pages there and the day is made.
    const double pickInNextMonthMs = medianMs([&](int i) {
        calendar->pickDay(first.addMonths(i + 1));
        settle();
    });

    volatile qsizetype sink = 0;
    const double plainMs = medianMs([&](int i) {
        const QDate day = first.addDays(i);
        QList<const Appointment*> picked;
        for (const Appointment& a : items)
            if (a.date.date() == day) picked.push_back(&a);
        sink = sink + picked.size();
    });

    std::printf("calendar screen over %lld appointments (median of %d runs)\n", static_cast<long long>(items.size()),
                kRuns);
    std::printf("  opening the screen (once):                            %8.2f ms\n", openMs);
    std::printf("  switching the selected day (%lld a day, timeline):      %8.2f ms (aim: under 50 ms)\n",
                static_cast<long long>(shown / kRuns), dayMs);
    std::printf("  paging the month grid:                                %8.2f ms (aim: under 50 ms)\n", monthMs);
    std::printf("  picking a day of the next month (page and day):       %8.2f ms\n", pickInNextMonthMs);
    std::printf("  plain loop over the appointments picking one day's:   %8.2f ms\n", plainMs);
    screen.reset();
    settle();
    db::DatabaseHelper::shutdown();
    return sink == -1 ? 1 : 0;
}

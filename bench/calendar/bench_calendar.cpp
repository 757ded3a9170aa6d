// Times the calendar screen over the generated clinic (100,000
// appointments, 48 a day): opening it in the program's window, already
// shown and drawn in the program's style as when a click in the navigation
// opens the screen, and again after leaving it; switching the selected day
// (the title bar and the day's timeline made anew, then drawn) and paging
// the month grid (42 days with their badges, then drawn); beside them a
// plain loop over the same appointments that picks one day's, for
// comparison. For comparison too, a child run opens the screen once as a
// window of its own, before anything else was drawn: that first opening
// also makes a new window and loads the fonts the program has loaded by
// the time a screen opens. Last, one stored appointment changed: the time
// until the store has told its views and the calendar shows the change.
// The file is made by a child run of this program; with "--large" the
// clinic has 100,000 patients and 500,000 appointments. Run on demand:
// build/bench/bench_calendar [--large] [--clinic DIR]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/panels/data_table_panels.h"
#include "bench_runs.h"
#include "bench_seams.h"
#include "common_widgets/button_styles.h"
#include "common_widgets/calendar_grid/calendar_grid.h"
#include "common_widgets/icons.h"
#include "common_widgets/open_panels.h"
#include "common_widgets/theme.h"
#include "common_widgets/widget_seams.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "features/appointments/appointments.h"
#include "features/calendar/calendar_day_index.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/week_agenda_calendar.h"
#include "features/wiring/initialize_stores.h"
#include "features/wiring/record_openers.h"
#include "generated_clinic.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

constexpr int kRuns = 11;
// Set in the child run that opens the screen as a window of its own.
constexpr char kOwnWindowVariable[] = "KALVO_BENCH_CALENDAR_OWN_WINDOW";

void generate(const QString& folder, bool large) {
    bench::installBenchSeams(folder);
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    bench::ClinicShape shape;
    if (large) {
        shape.patients = 5 * bench::kGeneratedPatients;
        shape.appointments = 5 * bench::kGeneratedAppointments;
    }
    bench::generateClinic(database, shape);
    db::DatabaseHelper::shutdown();
}

// Opens the screen once as a window of its own, first of all, and prints
// the time it took and this thread's CPU time.
int openOwnWindow() {
    QElapsedTimer opening;
    const double cpuBefore = bench::threadCpuMs();
    opening.start();
    auto screen = std::make_unique<CalendarScreen>();
    screen->resize(1200, 900);
    screen->show();
    bench::settle();
    std::printf("%.2f %.2f\n", double(opening.nsecsElapsed()) / 1e6, bench::threadCpuMs() - cpuBefore);
    screen.reset();
    bench::settle();
    db::DatabaseHelper::shutdown();
    return 0;
}

// The first opening as a window of its own, timed by a child run over the
// same clinic: {elapsed, CPU} in milliseconds, or {-1, -1} when it failed.
std::pair<double, double> ownWindowOpening(const QString& program, const QString& folder) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOwnWindowVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--clinic"), folder});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return {-1, -1};
    // The figures are the child's last line.
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList figures = lines.isEmpty() ? QStringList() : lines.last().split(u' ', Qt::SkipEmptyParts);
    if (figures.size() != 2) return {-1, -1};
    return {figures[0].toDouble(), figures[1].toDouble()};
}

// The program's window as a screen opens in it: shown and drawn, with a
// screen's usual text, an icon and a styled button in the program's style.
class ProgramWindow : public QWidget {
public:
    ProgramWindow() {
        resize(1200, 900);
        _column = new QVBoxLayout(this);
        _column->setContentsMargins(0, 0, 0, 0);
        _start = new QWidget(this);
        auto* startColumn = new QVBoxLayout(_start);
        auto* title = new QLabel(QStringLiteral("Kalvo"), _start);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        startColumn->addWidget(title);
        startColumn->addWidget(new QLabel(QStringLiteral("Patients, appointments and payments"), _start));
        // As the navigation pane beside every screen has them: an icon
        // drawn from its picture and a button in one of the shared styles.
        auto* icon = new QPushButton(Icons::icon(QStringLiteral("calendar")), QStringLiteral("Calendar"), _start);
        startColumn->addWidget(icon);
        auto* open = new QPushButton(QStringLiteral("Open"), _start);
        applyButtonStyle(open, accentButtonStyle());
        startColumn->addWidget(open);
        startColumn->addStretch(1);
        _column->addWidget(_start);
        show();
        bench::settle();
        repaint();
    }

    // In place of what the window showed before.
    void open(QWidget* screen) {
        _start->hide();
        _column->addWidget(screen);
    }

private:
    QVBoxLayout* _column;
    QWidget* _start;
};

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
    const bool ownWindow = qEnvironmentVariableIsSet(kOwnWindowVariable);
    const auto ownWindowFigures = ownWindow ? std::pair{0.0, 0.0} : ownWindowOpening(app.applicationFilePath(), folder);
    clock::pinLocalTimeZone();
    bench::installBenchSeams(folder);
    installWidgetSeams();
    openPanelsSeam().install(std::make_shared<PanelStackPanels>());
    installStoreRecordContext();
    currentUserSeam().install(std::make_shared<bench::Administrator>());
    bench::awaitOrExit(initializeStores());
    bench::awaitOrExit(firstStoreLoads());
    bench::settle();
    // As it was first timed: before the program's style is set or anything drawn.
    if (ownWindow) return openOwnWindow();

    // As start-up sets it, before any screen opens.
    Theme::apply(ThemeMode::light);
    ProgramWindow window;
    QElapsedTimer opening;
    const double cpuBefore = bench::threadCpuMs();
    opening.start();
    auto screen = std::make_unique<CalendarScreen>();
    window.open(screen.get());
    bench::settle();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    const double openCpuMs = bench::threadCpuMs() - cpuBefore;
    // Left and opened again, as a visit to the screen makes it anew.
    screen.reset();
    bench::settle();
    const double againCpuBefore = bench::threadCpuMs();
    opening.restart();
    screen = std::make_unique<CalendarScreen>();
    window.open(screen.get());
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

    // One stored appointment of the selected day changed, as a save or the
    // LAN host stores it: the store tells its views, and the calendar,
    // refreshed, shows it. Beside it, the days of one day's months filed
    // anew: the pass over the store a first visit makes.
    calendar->pickDay(first);
    bench::settle();
    const QString changedId = calendar->itemsForSelectedDay().first()->id;
    const double oneChangeMs = bench::medianMs(kRuns, [&](int i) {
        Appointment changed = *appointments().find(changedId);
        changed.postOpNotes = QStringLiteral("changed %1").arg(i);
        changed.date = changed.date.addSecs(i % 2 == 0 ? 60 : -60);
        appointments().observableDict.set(changed);
        bench::settle();
    });

    const double fileAnewMs = bench::medianMs(kRuns, [&](int) {
        const StoreCalendarDays anew(appointments());
        (void)anew.on(first);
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
    std::printf("  opening the screen in the program's window (once):    %8.2f ms (aim: under 100 ms;"
                " this thread's CPU time %.2f ms)\n",
                openMs, openCpuMs);
    std::printf("  opening it again:                                     %8.2f ms (this thread's CPU time %.2f ms)\n",
                againMs, againCpuMs);
    std::printf("  first opening as a window of its own (child run):     %8.2f ms (this thread's CPU time %.2f ms)\n",
                ownWindowFigures.first, ownWindowFigures.second);
    std::printf("  switching the selected day (%lld a day, timeline):      %8.2f ms (aim: under 50 ms)\n",
                static_cast<long long>(shown / kRuns), dayMs);
    std::printf("  paging the month grid:                                %8.2f ms (aim: under 50 ms)\n", monthMs);
    std::printf("  picking a day of the next month (page and day):       %8.2f ms\n", pickInNextMonthMs);
    std::printf("  plain loop over the appointments picking one day's:   %8.2f ms\n", plainMs);
    std::printf("  one stored appointment changed, the calendar shown:   %8.2f ms\n", oneChangeMs);
    std::printf("  one day's months filed anew:                          %8.2f ms\n", fileAnewMs);
    screen.reset();
    bench::settle();
    db::DatabaseHelper::shutdown();
    return sink == -1 ? 1 : 0;
}

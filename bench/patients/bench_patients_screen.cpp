// Times the patients screen and the patient panel over the generated clinic
// (20,000 patients, 100,000 appointments) with one more patient who has 50
// appointments: opening the screen (the table's items made from every
// patient's labels, then the first page drawn), opening that patient's
// panel on its details tab, and showing its appointments tab with its
// first cards, then scrolled to the end until all 50 cards and the payment
// summary are made; beside them the data table's plain loop
// over the patients' prepared search texts, for comparison. The file is made
// by a child run of this program. Run on demand:
// build/bench/bench_patients_screen
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/panels/data_table_panels.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/panels/patient_panel.h"
#include "app/shell/routes.h"
#include "bench_runs.h"
#include "bench_seams.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_binding.h"
#include "common_widgets/data_table/data_table_search.h"
#include "common_widgets/open_panels.h"
#include "common_widgets/theme.h"
#include "common_widgets/widget_seams.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "core/database/db_transaction.h"
#include "core/delivering_application.h"
#include "features/appointments/appointment_card_list.h"
#include "features/appointments/appointments.h"
#include "features/wiring/initialize_stores.h"
#include "features/patients/patient_appointments.h"
#include "features/patients/patients.h"
#include "features/patients/patients_screen.h"
#include "generated_clinic.h"

using namespace kalvo;

namespace {

constexpr int kRuns = 11;
constexpr int kVisits = 50;
const QString kBusyPatient = QStringLiteral("busy00000000000");

void generate(const QString& folder) {
    bench::installBenchSeams(folder);
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    bench::generateClinic(database);
    bench::awaitOrExit(database.transaction([](db::DbTransaction& t) {
        Patient p;
        p.id = kBusyPatient;
        p.setTitle(QStringLiteral("Busy Patient"));
        p.birth = 1980;
        t.insertOrReplace(QStringLiteral("patients"), p.toDatabaseJson());
        const QDateTime first(QDate(2023, 1, 2), QTime(9, 0));
        for (int i = 0; i < kVisits; ++i) {
            Appointment a;
            a.id = QStringLiteral("busy%1").arg(i, 11, 10, QLatin1Char('0'));
            a.patientID = kBusyPatient;
            a.operatorsIDs = {QStringLiteral("d%1").arg(i % bench::kGeneratedDoctors)};
            a.date = first.addDays(i * 9);
            a.isDone = true;
            a.price = 100;
            a.paid = 90 + (i % 3) * 10;
            a.preOpNotes = QStringLiteral("Check-up and treatment plan");
            a.postOpNotes = QStringLiteral("Healing well");
            a.toothEntries = {AppointmentToothEntry(QStringLiteral("36"), QStringLiteral("filling"), QStringLiteral("ok"))};
            t.insertOrReplace(QStringLiteral("appointments"), a.toDatabaseJson());
        }
    }));
    db::DatabaseHelper::shutdown();
}

struct TabTimes {
    double shownMs = 0;
    double allMs = 0;
    // The processor time of the same, which the machine's other work does not lengthen.
    double allCpuMs = 0;
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The appointments tab chosen, drawn with its first cards, then scrolled to
// the end until every card is made; `cards` counts them. Kept out of line,
// so that a profiler can count this alone:
// valgrind --tool=callgrind --toggle-collect='*showAppointmentsTab*' ...
[[gnu::noinline]] TabTimes showAppointmentsTab(PanelScreen& view, qsizetype& cards) {
    TabTimes times;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    view.tabStrip()->tabChosen(2);
    while (!DeliveryQueue::instance().isEmpty()) DeliveryQueue::instance().drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view.repaint();
    times.shownMs = double(timer.nsecsElapsed()) / 1e6;
    // The cards past the first screenful are made as they are scrolled
    // to: scrolled to the end until every card is there.
    auto* tab = view.findChild<PatientAppointments*>();
    QScrollArea* scroll = nullptr;
    for (QWidget* w = tab; w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    while (tab && tab->cardList() && !tab->cardList()->isComplete()) {
        if (scroll) scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    times.allMs = double(timer.nsecsElapsed()) / 1e6;
    times.allCpuMs = threadCpuMs() - cpuStart;
    if (tab && tab->cardList()) cards = tab->cardList()->cards().size();
    return times;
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
    // The style and colours start-up gives the window.
    Theme::apply(ThemeMode::light);
    openPanelsSeam().install(std::make_shared<PanelStackPanels>());
    // What a patient's labels and appointments tab read, as start-up
    // installs it; without it they find no appointments.
    installStoreRecordContext();
    currentUserSeam().install(std::make_shared<bench::Administrator>());
    bench::awaitOrExit(initializeStores());
    bench::awaitOrExit(firstStoreLoads());
    bench::settle();
    const Patient busy = *patients().get(kBusyPatient);

    // The screen: made, shown and drawn. Choosing it in the pane reads the
    // tables again, so its patients come fresh from the file and each one
    // gathers its appointments anew; the reading itself runs on the
    // database worker and is not timed. Opened over records it has drawn
    // before, it finds what they gathered kept with them.
    qsizetype rows = 0;
    std::unique_ptr<PatientsScreen> screen;
    auto openScreen = [&] {
        screen = std::make_unique<PatientsScreen>();
        screen->resize(1200, 800);
        screen->show();
        bench::settle();
        rows = screen->table()->state().count();
    };
    auto closeScreen = [&] {
        screen.reset();
        bench::settle();
    };
    auto readAgain = [] {
        bench::awaitOrExit(patients().load());
        bench::awaitOrExit(appointments().load());
        bench::settle();
    };
    readAgain();
    const double freshScreenMs = bench::medianMs(kRuns, [&](int) { openScreen(); },
                                          [&](int) {
                                              closeScreen();
                                              readAgain();
                                          });
    openScreen();
    closeScreen();
    const double drawnScreenMs = bench::medianMs(kRuns, [&](int) { openScreen(); }, [&](int) { closeScreen(); });

    // The plain loop of the data table benchmark, over these patients.
    std::vector<QString> prepared;
    prepared.reserve(size_t(patients().docs().size()));
    patients().forEachFiltered(
        [&](const Patient& p) { prepared.push_back(dataTableSearch::searchableText(dataTableItemOf(p))); });
    const QStringList keystrokes{"a", "pa", "pat", "1", "12", "123", "v", "vi", "vip", "o", "or"};
    volatile qsizetype sink = 0;
    const double plainMs = bench::medianMs(
        kRuns,
        [&](int i) {
            const QStringList words = dataTableSearch::words(keystrokes.at(i % keystrokes.size()));
            qsizetype n = 0;
            for (const QString& text : prepared) n += dataTableSearch::matches(text, words) ? 1 : 0;
            sink = sink + n;
        },
        [](int) {});

    // The panel of the patient with 50 appointments, in the panel view.
    std::unique_ptr<PanelScreen> view;
    const double panelMs = bench::medianMs(
        kRuns,
        [&](int) {
            openPatientPanel(busy);
            view = std::make_unique<PanelScreen>(routes().frontPanel(), 480);
            view->resize(480, 900);
            view->show();
            bench::settle();
        },
        [&](int) {
            view.reset();
            routes().panels.set({});
            bench::settle();
        });
    // Its appointments tab: shown with its first cards and the summary,
    // then every card made.
    qsizetype cards = 0;
    std::vector<double> shownRuns;
    std::vector<double> allRuns;
    std::vector<double> allCpuRuns;
    openPatientPanel(busy);
    view = std::make_unique<PanelScreen>(routes().frontPanel(), 480);
    view->resize(480, 900);
    view->show();
    bench::settle();
    for (int i = 0; i < kRuns; ++i) {
        const TabTimes times = showAppointmentsTab(*view, cards);
        shownRuns.push_back(times.shownMs);
        allRuns.push_back(times.allMs);
        allCpuRuns.push_back(times.allCpuMs);
        view->tabStrip()->tabChosen(0);
        bench::settle();
    }
    std::sort(shownRuns.begin(), shownRuns.end());
    std::sort(allRuns.begin(), allRuns.end());
    std::sort(allCpuRuns.begin(), allCpuRuns.end());
    const double appointmentsMs = shownRuns[shownRuns.size() / 2];
    const double allCardsMs = allRuns[allRuns.size() / 2];
    const double allCardsCpuMs = allCpuRuns[allCpuRuns.size() / 2];
    view.reset();
    routes().panels.set({});
    bench::settle();

    std::printf("patients screen and panel over %lld patients and %lld appointments (median of %d runs)\n",
                static_cast<long long>(patients().docs().size()), static_cast<long long>(appointments().docs().size()),
                kRuns);
    std::printf("  opening the patients screen (%lld rows), records read again: %8.2f ms (aim: under 50 ms)\n",
                static_cast<long long>(rows), freshScreenMs);
    std::printf("  opening it over records drawn before:                 %8.2f ms\n", drawnScreenMs);
    std::printf("  opening the patient panel (details tab):              %8.2f ms (aim: under 50 ms)\n", panelMs);
    std::printf("  its appointments tab shown (first %d cards, summary):  %8.2f ms (aim: under 50 ms)\n",
                AppointmentCardList::kFirstCards, appointmentsMs);
    std::printf("  ... scrolled until all %lld cards are made:            %8.2f ms (aim: under 100 ms)\n",
                static_cast<long long>(cards), allCardsMs);
    std::printf("  ... the same in the main thread's processor time:     %8.2f ms\n", allCardsCpuMs);
    std::printf("  data table plain loop over prepared search texts:     %8.2f ms\n", plainMs);
    std::printf("  screen (records read again) / plain loop:             %8.2f x\n", freshScreenMs / plainMs);
    db::DatabaseHelper::shutdown();
    return sink == -1 ? 1 : 0;
}

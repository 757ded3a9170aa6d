// Times opening the appointment panel over a clinic of 100,000 patients and
// 500,000 appointments: a stored appointment and a new one, each made,
// shown and drawn in the panel view with its first tab (the patient and
// doctor pickers). The file is made by a child run of this program. Run on
// demand: build/bench/bench_appointment_panel [--clinic DIR]
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "app/panels/appointment_panel.h"
#include "app/panels/data_table_panels.h"
#include "app/panels/panel_screen.h"
#include "app/shell/routes.h"
#include "bench_runs.h"
#include "bench_seams.h"
#include "common_widgets/open_panels.h"
#include "common_widgets/theme.h"
#include "common_widgets/widget_seams.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "features/appointments/appointments.h"
#include "features/patients/patients.h"
#include "features/wiring/initialize_stores.h"
#include "generated_clinic.h"

using namespace kalvo;

namespace {

// The same main runs in the child that makes the clinic and in the parent that measures it, and
// clinicRun tells them apart. The parent puts its seams on the folder, loads the stores, then
// times one opening routine twice, with a stored appointment and with none. Both passes share one
// view and the global route table, so each run has to clear them for the next.
constexpr int kRuns = 11;

bench::ClinicShape shape() {
    bench::ClinicShape s;
    s.patients = 100000;
    s.appointments = 500000;
    return s;
}

void generate(const QString& folder) {
    bench::installBenchSeams(folder);
    bench::generateClinic(bench::awaitOrExit(db::DatabaseHelper::database()), shape());
    db::DatabaseHelper::shutdown();
}

}  // namespace

int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    // Stays in scope until main ends, because its destructor deletes the directory.
    QTemporaryDir home;
    const bench::ClinicRun run = bench::clinicRun(app, home.path(), generate);
    // A set exit code ends this process before any store is loaded; otherwise run.folder names the
    // clinic to read.
    if (run.exitCode) return *run.exitCode;
    bench::installBenchSeams(run.folder);
    installWidgetSeams();
    Theme::apply(ThemeMode::light);
    openPanelsSeam().install(std::make_shared<PanelStackPanels>());
    installStoreRecordContext();
    currentUserSeam().install(std::make_shared<bench::Administrator>());
    bench::awaitOrExit(initializeStores());
    bench::awaitOrExit(firstStoreLoads());
    bench::settle();
    // A copy of the 1,001st appointment, so the clinic must hold at least that many.
    const Appointment stored = *appointments().get(appointments().records().keys().at(1000));

    std::unique_ptr<PanelScreen> view;
    auto timeOpening = [&](const std::optional<Appointment>& appointment) {
        return bench::medianMs(
            kRuns,
            [&](int) {
                openAppointmentPanel(appointment);
                view = std::make_unique<PanelScreen>(routes().frontPanel(), 480);
                view->resize(480, 900);
                view->show();
                // Settling inside the timed part counts the work that opening leaves queued.
                bench::settle();
            },
            [&](int) {
                // The view goes before the panel it was built on, and the emptied stack makes the
                // next opening start alike.
                view.reset();
                routes().panels.set({});
                bench::settle();
            });
    };
    // One-time costs of the first panel fall in this pass, where the median of 11 absorbs a single
    // slow run.
    const double storedMs = timeOpening(stored);
    const double newMs = timeOpening(std::nullopt);

    // The counts come from the loaded stores, so they stay true for a clinic given with --clinic.
    std::printf("appointment panel over %lld patients and %lld appointments (median of %d runs)\n",
                static_cast<long long>(patients().records().size()),
                static_cast<long long>(appointments().records().size()), kRuns);
    std::printf("  opening a stored appointment: %8.2f ms (aim: under 100 ms)\n", storedMs);
    std::printf("  opening a new appointment:    %8.2f ms (aim: under 100 ms)\n", newMs);
    db::DatabaseHelper::shutdown();
    // The aims are only printed: a slow result still exits with 0.
    return 0;
}

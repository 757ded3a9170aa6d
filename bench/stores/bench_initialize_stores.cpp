// Times the store start-up over a generated clinic file (20,000 patients,
// 100,000 appointments with tooth entries, 8 doctors; the same file as the
// database benchmark's file): from initializeStores until every store has
// loaded and the appointment indexes are built, beside a raw sqlite3 loop
// over the same rows. Prints both, their ratio and the peak memory (RSS).
// The records are made on as many threads as the machine has, so the
// ratio depends on its cores as well as on its speed.
// With "--large" the clinic has 100,000 patients and 500,000 appointments
// (the stores' own share of the whole program's memory at that size).
// The file is made by a child run of this program, so its memory does not
// count. Run on demand: build/bench/bench_initialize_stores [--large]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "bench_seams.h"
#include "generated_clinic.h"
#include "raw_table_scan.h"
#include "features/wiring/initialize_stores.h"
#include "utils/clock.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

db::Database openDatabase() {
    return bench::awaitOrExit(db::DatabaseHelper::database());
}

// Peak resident memory of this process in MB.
double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool large = args.contains(QStringLiteral("--large"));
    bench::ClinicShape shape;
    if (large) {
        shape.patients = 5 * bench::kGeneratedPatients;
        shape.appointments = 5 * bench::kGeneratedAppointments;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--generate")) {
        bench::installBenchSeams(args[2]);
        bench::generateClinic(openDatabase(), shape);
        db::DatabaseHelper::shutdown();
        return 0;
    }

    QTemporaryDir home;
    QStringList child{QStringLiteral("--generate"), home.path()};
    if (large) child << QStringLiteral("--large");
    if (QProcess::execute(app.applicationFilePath(), child) != 0) {
        std::fprintf(stderr, "generating the clinic file failed\n");
        return 1;
    }
    bench::installBenchSeams(home.path());
    const QString file = db::DatabaseHelper::getDbFilePath();

    // Warm the file cache so both sides read from memory.
    for (const char* table : {"doctors", "patients", "appointments", "labwork", "expenses"})
        bench::rawTableScan(file, QString::fromLatin1(table));

    // The raw loop can run again and again; its median of five stands
    // against the one start-up a process can make.
    QElapsedTimer timer;
    std::int64_t rawRows = 0;
    std::vector<double> rawRuns;
    for (int run = 0; run < 5; ++run) {
        timer.start();
        rawRows = 0;
        for (const char* table : {"doctors", "patients", "appointments", "labwork", "expenses"})
            rawRows += bench::rawTableScan(file, QString::fromLatin1(table)).rows;
        rawRuns.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(rawRuns.begin(), rawRuns.end());
    const double rawMs = rawRuns[rawRuns.size() / 2];

    timer.restart();
    bench::awaitOrExit(initializeStores());
    bench::awaitOrExit(firstStoreLoads());
    // The index observers run when the loads' notifications are delivered.
    while (!DeliveryQueue::instance().isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double storesMs = double(timer.nsecsElapsed()) / 1e6;

    const qint64 loaded = doctors().docs().size() + patients().docs().size() + appointments().docs().size() +
                          labworks().docs().size() + expenses().docs().size();
    std::printf("rows: raw %lld, stores %lld (indexed patients: %lld, doctors: %lld)\n",
                static_cast<long long>(rawRows), static_cast<long long>(loaded),
                static_cast<long long>(appointments().index.patientCount()),
                static_cast<long long>(appointments().index.doctorCount()));
    std::printf("raw sqlite3 loop: %.1f ms (median of %zu)\n", rawMs, rawRuns.size());
    std::printf("initializeStores until loaded and indexed: %.1f ms\n", storesMs);
    std::printf("%d patients, %d appointments\n", shape.patients, shape.appointments);
    std::printf("ratio: %.2fx (aim: at most 1.5x); against the fastest raw run (%.1f ms): %.2fx\n", storesMs / rawMs,
                rawRuns.front(), storesMs / rawRuns.front());
    std::printf("peak RSS: %.1f MB%s\n", peakRssMb(), large ? "" : " (aim: under 160 MB)");
    // The rebuild every change of the appointments runs on the interface
    // thread, once more over the loaded store.
    // Its processor time as well: on a loaded machine the wall time says
    // more about the other programs.
    timespec cpuFrom{};
    timespec cpuUntil{};
    timer.restart();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuFrom);
    appointments().index.rebuild(clock::now());
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuUntil);
    const double cpuMs =
        double(cpuUntil.tv_sec - cpuFrom.tv_sec) * 1e3 + double(cpuUntil.tv_nsec - cpuFrom.tv_nsec) / 1e6;
    std::printf("one rebuild of the appointment index: %.1f ms (processor time %.1f ms)\n",
                double(timer.nsecsElapsed()) / 1e6, cpuMs);
    db::DatabaseHelper::shutdown();
    return 0;
}

// Times the store start-up over a generated clinic file (20,000 patients,
// 100,000 appointments with tooth entries, 8 doctors, the same shape as the
// database benchmark's file): from initializeStores until every store has
// loaded and the appointment indexes are built, beside a raw sqlite3 loop
// over the same rows. Prints both, their ratio and the peak memory (RSS).
// The file is made by a child run of this program, so its memory does not
// count. Run on demand: build/bench/bench_initialize_stores
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "raw_table_scan.h"
#include "utils/initialize_stores.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

constexpr int kPatients = 20000;
constexpr int kAppointments = 100000;
constexpr int kDoctors = 8;
constexpr int kChunk = 10000;

void awaitDone(const Pending<void>& pending) {
    while (!pending.isSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (pending.hasError()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(errorText(pending.error())));
        std::exit(1);
    }
}

db::Database openDatabase() {
    auto opened = db::DatabaseHelper::database();
    while (!opened.isSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (opened.hasError()) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(errorText(opened.error())));
        std::exit(1);
    }
    return opened.value();
}

QString patientId(int i) { return QStringLiteral("p%1").arg(i, 14, 10, QLatin1Char('0')); }

void generate() {
    const db::Database database = openDatabase();
    awaitDone(database.transaction([](db::DbTransaction& t) {
        for (int i = 0; i < kDoctors; ++i) {
            Doctor d;
            d.id = QStringLiteral("d%1").arg(i);
            d.setTitle(QStringLiteral("Doctor %1").arg(i));
            t.insertOrReplace(QStringLiteral("doctors"), d.toDatabaseJson());
        }
    }));
    for (int from = 0; from < kPatients; from += kChunk) {
        awaitDone(database.transaction([from](db::DbTransaction& t) {
            QRandomGenerator random(quint32(from + 1));
            for (int i = from; i < std::min(from + kChunk, kPatients); ++i) {
                Patient p;
                p.id = patientId(i);
                p.setTitle(QStringLiteral("Patient %1").arg(i));
                p.birth = 1940 + int(random.bounded(80));
                p.phone = QString::number(600000000 + i);
                p.tags = {QStringLiteral("vip"), QStringLiteral("ortho")};
                t.insertOrReplace(QStringLiteral("patients"), p.toDatabaseJson());
            }
        }));
    }
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    const QStringList procedures{"filling", "crown", "extraction", "root_canal", "cleaning"};
    for (int from = 0; from < kAppointments; from += kChunk) {
        awaitDone(database.transaction([from, start, procedures](db::DbTransaction& t) {
            QRandomGenerator random(quint32(from + 7));
            for (int i = from; i < std::min(from + kChunk, kAppointments); ++i) {
                Appointment a;
                a.id = QStringLiteral("a%1").arg(i, 14, 10, QLatin1Char('0'));
                a.patientID = patientId(int(random.bounded(kPatients)));
                a.operatorsIDs = {QStringLiteral("d%1").arg(random.bounded(kDoctors))};
                a.date = QDateTime::fromMSecsSinceEpoch(start + qint64(i) * 1'800'000);
                a.price = 50 + random.bounded(40) * 10;
                a.paid = a.price - random.bounded(3) * 10;
                a.isDone = random.bounded(3) != 0;
                a.preOpNotes = QStringLiteral("Check-up and treatment plan");
                a.prescriptions = {QStringLiteral("Ibuprofen 400 mg, twice a day")};
                const int teeth = 1 + int(random.bounded(3));
                for (int k = 0; k < teeth; ++k) {
                    a.toothEntries.push_back(AppointmentToothEntry(QString::number(11 + int(random.bounded(38))),
                                                                   procedures.at(random.bounded(procedures.size())),
                                                                   QStringLiteral("ok")));
                }
                t.insertOrReplace(QStringLiteral("appointments"), a.toDatabaseJson());
            }
        }));
    }
    db::DatabaseHelper::shutdown();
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
    if (args.size() == 3 && args[1] == QLatin1String("--generate")) {
        paths::setAppSupportDir(args[2]);
        paths::setDocumentsDir(args[2]);
        db::DatabaseHelper::setLanModeProvider([] { return QStringLiteral("server"); });
        generate();
        return 0;
    }

    QTemporaryDir home;
    if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--generate"), home.path()}) != 0) {
        std::fprintf(stderr, "generating the clinic file failed\n");
        return 1;
    }
    paths::setAppSupportDir(home.path());
    paths::setDocumentsDir(home.path());
    const QString file = db::DatabaseHelper::getDbFilePath();

    // Warm the file cache so both sides read from memory.
    for (const char* table : {"doctors", "patients", "appointments", "labwork", "expenses"})
        bench::rawTableScan(file, QString::fromLatin1(table));

    QElapsedTimer timer;
    timer.start();
    std::int64_t rawRows = 0;
    for (const char* table : {"doctors", "patients", "appointments", "labwork", "expenses"})
        rawRows += bench::rawTableScan(file, QString::fromLatin1(table)).rows;
    const double rawMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    awaitDone(initializeStores());
    awaitDone(firstStoreLoads());
    // The index observers run when the loads' notifications are delivered.
    while (!DeliveryQueue::instance().isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double storesMs = double(timer.nsecsElapsed()) / 1e6;

    const qint64 loaded = doctors().docs().size() + patients().docs().size() + appointments().docs().size() +
                          labworks().docs().size() + expenses().docs().size();
    std::printf("rows: raw %lld, stores %lld (indexed patients: %lld, doctors: %lld)\n",
                static_cast<long long>(rawRows), static_cast<long long>(loaded),
                static_cast<long long>(appointments().index.byPatient().size()),
                static_cast<long long>(appointments().index.byDoctor().size()));
    std::printf("raw sqlite3 loop: %.1f ms\n", rawMs);
    std::printf("initializeStores until loaded and indexed: %.1f ms\n", storesMs);
    std::printf("ratio: %.2fx (aim: within 3x)\n", storesMs / rawMs);
    std::printf("peak RSS: %.1f MB (aim: under 400 MB)\n", peakRssMb());
    db::DatabaseHelper::shutdown();
    return 0;
}

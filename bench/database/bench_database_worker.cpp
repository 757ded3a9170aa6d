// Times reading every appointment row of a generated clinic file (20,000
// patients, 100,000 appointments with tooth entries): once in a raw sqlite3
// loop that copies each value out, once through the database worker with the
// rows delivered to the user-interface thread. Prints both and their ratio.
// Run on demand: build/bench/bench_database_worker [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "core/database/database_helper.h"
#include "core/delivering_application.h"
#include "bench_seams.h"
#include "generated_clinic.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

const QString kQuery = QStringLiteral("SELECT * FROM appointments");

// What the raw loop copies out of each row, kept as lean as it can be so the
// baseline is the cost of reading and not of a bulky container: numbers in
// one array, every text value back to back in one string with its length.
struct RawRow {
    std::vector<std::int64_t> numbers;
    std::string text;
};

using RawRows = std::vector<RawRow>;

// Over a connection that is already open, as the worker's is. The rows are
// handed back so that freeing them is not timed on this side either.
std::size_t rawLoop(sqlite3* db, RawRows& rows) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kQuery.toUtf8().constData(), -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        RawRow row;
        row.numbers.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: row.numbers.push_back(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_FLOAT: row.numbers.push_back(std::bit_cast<std::int64_t>(sqlite3_column_double(stmt, c))); break;
            case SQLITE_TEXT: {
                const int bytes = sqlite3_column_bytes(stmt, c);
                row.numbers.push_back(bytes);
                row.text.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), size_t(bytes));
                break;
            }
            default: row.numbers.push_back(0); break;
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows.size();
}

double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    bench::installBenchSeams(dir.path());

    QElapsedTimer timer;
    timer.start();
    const db::Database database = bench::awaitOrExit(db::DatabaseHelper::database());
    bench::generateClinic(database);
    bench::awaitOrExit(db::DatabaseHelper::close());
    std::printf("generated %d patients and %d appointments in %.0f ms (%s)\n", bench::kGeneratedPatients, bench::kGeneratedAppointments,
                double(timer.elapsed()), qPrintable(db::DatabaseHelper::getDbFilePath()));

    const db::Database open = bench::awaitOrExit(db::DatabaseHelper::database());
    sqlite3* rawDb = nullptr;
    if (sqlite3_open_v2(db::DatabaseHelper::getDbFilePath().toUtf8().constData(), &rawDb, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file directly\n");
        return 1;
    }
    std::vector<double> raw;
    std::vector<double> worker;
    std::size_t rawRows = 0;
    std::size_t workerRows = 0;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        RawRows rawResult;
        rawRows = rawLoop(rawDb, rawResult);
        raw.push_back(double(timer.nsecsElapsed()) / 1e6);
        rawResult.clear();

        timer.restart();
        // Timed until the rows are in hand on this (the user-interface) thread.
        const auto rows = open.query(kQuery);
        workerRows = bench::awaitOrExit(rows).size();
        worker.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double rawMs = median(raw);
    const double workerMs = median(worker);
    std::printf("raw sqlite3 loop:      %8.1f ms for %zu rows (median of %d)\n", rawMs, rawRows, runs);
    std::printf("worker, rows on UI:    %8.1f ms for %zu rows (median of %d)\n", workerMs, workerRows, runs);
    std::printf("ratio worker / raw:    %8.2f (aim: at most 1.50)\n", workerMs / rawMs);
    sqlite3_close(rawDb);
    db::DatabaseHelper::shutdown();
    return 0;
}

// The clinic file the benchmarks read: 20,000 patients, 100,000 appointments
// with one to three tooth entries each, and 8 doctors, made the same way
// every time so runs compare.
#pragma once

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "core/database/database.h"
#include "core/errors.h"
#include "core/pending.h"

namespace kalvo::bench {

constexpr int kGeneratedPatients = 20000;
constexpr int kGeneratedAppointments = 100000;
constexpr int kGeneratedDoctors = 8;

// Waits on this thread, delivering events, and exits the benchmark on error.
// It sleeps until the next event comes, as the application's event loop
// does: a timed processEvents never sleeps and would take a core from the
// threads being measured.
template <class T>
const T& awaitOrExit(const Pending<T>& pending) {
    while (!pending.isSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (pending.hasError()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(errorText(pending.error())));
        std::exit(1);
    }
    return pending.value();
}

inline void awaitOrExit(const Pending<void>& pending) {
    while (!pending.isSettled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (pending.hasError()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(errorText(pending.error())));
        std::exit(1);
    }
}

// How the generated clinic spreads: appointments one every
// `appointmentStepMs` from 1 January 2024 at 08:00 (every half hour by
// default), and `receipts` receipts spread over the same time; a larger
// clinic has more patients and appointments.
struct ClinicShape {
    qint64 appointmentStepMs = 1'800'000;
    int receipts = 0;
    int patients = kGeneratedPatients;
    int appointments = kGeneratedAppointments;
};

// Writes the clinic into `database`, in transactions of 10,000 rows.
void generateClinic(const db::Database& database, const ClinicShape& shape = {});

}  // namespace kalvo::bench

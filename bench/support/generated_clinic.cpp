/*
 * Fills a database with made-up doctors, patients, appointments and, if the shape asks for them,
 * receipts. Rows refer to each other only through ids built from running numbers, so a later step
 * can name a doctor or patient without reading it back. Each transaction is awaited before the
 * next starts, and a failure ends the process. The random values come from generators seeded by
 * the chunk's first index.
 */
#include "generated_clinic.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>

#include "core/database/db_transaction.h"
#include "features/appointments/appointment.h"
#include "features/doctors/doctor.h"
#include "features/expenses/expense.h"
#include "features/patients/patient.h"

namespace kalvo::bench {

namespace {

// Rows per transaction, and also part of the data: the seeds come from the chunk starts, so
// another size gives other random values.
constexpr int kChunk = 10000;

// Zero-padded to 14 digits, so 42 gives "p00000000000042" and text order equals number order.
QString patientId(int i) { return QStringLiteral("p%1").arg(i, 14, 10, QLatin1Char('0')); }

}  // namespace

void generateClinic(const db::Database& database, const ClinicShape& shape) {
    awaitOrExit(database.transaction([](db::DbTransaction& t) {
        for (int i = 0; i < kGeneratedDoctors; ++i) {
            Doctor d;
            d.id = QStringLiteral("d%1").arg(i);
            d.setTitle(QStringLiteral("Doctor %1").arg(i));
            t.insertOrReplace(QStringLiteral("doctors"), d.toDatabaseJson());
        }
    }));
    const int patients = shape.patients;
    for (int from = 0; from < patients; from += kChunk) {
        awaitOrExit(database.transaction([from, patients](db::DbTransaction& t) {
            // The offsets 1, 7 and 11 keep the three tables' seeds apart, as chunk starts are
            // multiples of 10,000. An added or removed draw shifts the later values of its chunk.
            QRandomGenerator random(quint32(from + 1));
            // The minimum cuts the last chunk short: with 25,000 patients it runs from 20,000 to
            // 24,999.
            for (int i = from; i < std::min(from + kChunk, patients); ++i) {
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
    // The date is taken in local time, so the stored instants depend on the machine's time zone.
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    const QStringList procedures{"filling", "crown", "extraction", "root_canal", "cleaning"};
    for (int from = 0; from < shape.appointments; from += kChunk) {
        awaitOrExit(database.transaction([from, start, procedures, patients, count = shape.appointments,
                                          step = shape.appointmentStepMs](db::DbTransaction& t) {
            QRandomGenerator random(quint32(from + 7));
            for (int i = from; i < std::min(from + kChunk, count); ++i) {
                Appointment a;
                a.id = QStringLiteral("a%1").arg(i, 14, 10, QLatin1Char('0'));
                // The bound is exclusive, so the number always matches a patient written above;
                // some patients may get several appointments and others none.
                a.patientID = patientId(int(random.bounded(patients)));
                a.operatorsIDs = {QStringLiteral("d%1").arg(random.bounded(kGeneratedDoctors))};
                // Appointments run round the clock: at the default step, number 48 falls 24 hours
                // after number 0.
                a.date = QDateTime::fromMSecsSinceEpoch(start + qint64(i) * step);
                // Prices run from 50 to 440 in tens; the paid sum is 0, 10 or 20 less, so it stays
                // at 30 or more.
                a.price = 50 + random.bounded(40) * 10;
                a.paid = a.price - random.bounded(3) * 10;
                a.isDone = random.bounded(3) != 0;
                a.preOpNotes = QStringLiteral("Check-up and treatment plan");
                a.prescriptions = {QStringLiteral("Ibuprofen 400 mg, twice a day")};
                const int teeth = 1 + int(random.bounded(3));
                for (int k = 0; k < teeth; ++k) {
                    // Numbers from 11 to 48, drawn independently, so one appointment can name the
                    // same number twice.
                    a.toothEntries.push_back(AppointmentToothEntry(QString::number(11 + int(random.bounded(38))),
                                                                   procedures.at(random.bounded(procedures.size())),
                                                                   QStringLiteral("ok")));
                }
                t.insertOrReplace(QStringLiteral("appointments"), a.toDatabaseJson());
            }
        }));
    }
    const qint64 span = shape.appointmentStepMs * shape.appointments;
    for (int from = 0; from < shape.receipts; from += kChunk) {
        awaitOrExit(database.transaction([from, start, span, count = shape.receipts](db::DbTransaction& t) {
            QRandomGenerator random(quint32(from + 11));
            for (int i = from; i < std::min(from + kChunk, count); ++i) {
                Expense e;
                e.id = QStringLiteral("r%1").arg(i, 14, 10, QLatin1Char('0'));
                // Dividing first gives a whole step in milliseconds: 1,000 receipts over the
                // default span of 180,000,000,000 ms lie 50 hours apart. With no receipts the loop
                // is never entered, so the division never meets a zero count.
                e.date = QDateTime::fromMSecsSinceEpoch(start + span / count * i);
                e.amount = 20 + random.bounded(50) * 10;
                e.paid = random.bounded(4) != 0;
                e.issuer = QStringLiteral("Supplier %1").arg(random.bounded(30));
                e.items = {QStringLiteral("Gloves"), QStringLiteral("Composite")};
                e.operatorsIDs = {QStringLiteral("d%1").arg(random.bounded(kGeneratedDoctors))};
                t.insertOrReplace(QStringLiteral("expenses"), e.toDatabaseJson());
            }
        }));
    }
}

}  // namespace kalvo::bench

// ChartsController (chartsCtrl): what the statistics screen and the
// dashboard's charts show: the selected doctor, range and interval, the
// periods the range is cut into, and the series and distributions over
// them. The appointments and receipts of the range are gathered once per
// change of the selection (range, doctor, archive switch) and kept, sorted
// by date; every series is computed from them at each read. Saving or
// deleting a record does not drop them; a log-in or log-out does. Gathered
// again for the same selection, a list is the one gathered before rather
// than read anew, mended by the records changed since: a change costs what
// that record adds to or takes from the list, not a pass over the clinic.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/named_changes.h"
#include "core/observable.h"
#include "core/pending.h"
#include "core/store.h"
#include "features/appointments/appointment.h"
#include "features/expenses/expense.h"
#include "features/wiring/record_context.h"
#include "features/statistics/periods.h"

class QWidget;

namespace kalvo {

// Records of the range, earliest first, with each one's local date and
// time beside it as a count of milliseconds (wall-clock time, so ranges of
// local days compare without time-zone conversions).
template <class R>
struct DatedRecords {
    std::vector<R> records;
    std::vector<qint64> ms;

    // The positions [first, last) of the records dated from `from` to `to`,
    // both included.
    std::pair<size_t, size_t> within(qint64 from, qint64 to) const;
    size_t size() const { return records.size(); }
};

// The count of milliseconds of a local date and time, in the order of the
// local calendar and clock.
qint64 localMs(const QDateTime& dateTime);

using DatedAppointments = DatedRecords<Appointment>;
using DatedReceipts = DatedRecords<Expense>;

// The range's appointments of each period, as slices of the kept list
// (which the groups hold on to).
class AppointmentGroups {
public:
    AppointmentGroups(std::shared_ptr<const DatedAppointments> list, std::vector<std::pair<size_t, size_t>> ranges)
        : _list(std::move(list)), _ranges(std::move(ranges)) {}

    qsizetype size() const { return qsizetype(_ranges.size()); }
    std::span<const Appointment> at(qsizetype period) const;
    // The number of appointments of each period.
    QList<double> counts() const;

private:
    std::shared_ptr<const DatedAppointments> _list;
    std::vector<std::pair<size_t, size_t>> _ranges;
};

class ChartsController {
public:
    ChartsController();
    ~ChartsController();
    ChartsController(const ChartsController&) = delete;
    ChartsController& operator=(const ChartsController&) = delete;

    // A doctor id; "" for all doctors.
    ObservableState<QString> selectedDoctor{QString()};
    ObservableState<QDateTime> selectedStart;
    ObservableState<QDateTime> selectedEnd;
    ObservableState<StatsInterval> selectedInterval{StatsInterval::days};

    // The current month from its 1st at 00:00 for 31 days, cut into days;
    // the doctor stays.
    void resetSelected();
    // Cut anew at every read.
    QList<Period> periods() const;
    // "Days" ... "Years".
    QString intervalString() const;
    // The next interval of the cycle, with the range aligned to it; back at
    // days, the day range in force when the cycle left days.
    void toggleInterval();
    void normalizeSelectedRange(bool remember);
    // Opens the range dialog; a picked range is cut into days. Settles when
    // the dialog has closed.
    Pending<void> rangePicker(QWidget* context);
    void filterByDoctor(const std::optional<QString>& id);

    // The series, over the present records (archived ones only while the
    // archive switch is on, none locked for the current user).
    std::shared_ptr<const DatedAppointments> filteredAppointments() const;
    std::shared_ptr<const DatedReceipts> filteredReceipts() const;
    AppointmentGroups groupedAppointments() const;
    // Of each period: the paid amounts of done appointments, the receipts'
    // amounts, the patients' first appointments, and [done, missed].
    QList<double> groupedPayments() const;
    QList<double> groupedExpenses() const;
    QList<double> newPatients() const;
    QList<std::array<double, 2>> doneAndMissedAppointments() const;
    // Over the whole range: by hour 0-23, weekday (Monday first), day of
    // the month, month.
    QList<double> timeOfDayDistribution() const;
    QList<double> dayOfWeekDistribution() const;
    QList<double> dayOfMonthDistribution() const;
    QList<double> monthOfYearDistribution() const;
    // Appointments of female patients, of male patients.
    std::array<int, 2> femaleMale() const;

    // What the periods read of the settings and the interface language now.
    static PeriodRules currentRules();
    // How many lists were gathered from a whole store.
    int wholeGatherings() const { return _wholeGatherings; }

private:
    // What the kept lists were gathered for. The user and the calendar's
    // doctor filter decide which records the user may see: one user's
    // lists are never shown to the next.
    struct Selection {
        QDateTime start;
        QDateTime end;
        QString doctor;
        bool archived = false;
        QString user;
        QString calendarDoctor;
        bool operator==(const Selection&) const = default;
    };
    Selection currentSelection() const;
    // What a gathered list was read from besides the selection: the
    // records' stores (the doctors decide which appointments are locked),
    // the user's role and log-ins, and the record context.
    struct Sources {
        quint64 records = 0;
        quint64 doctors = 0;
        QString role;
        int logins = 0;
        RecordContext::Stamp stamp;
        bool operator==(const Sources&) const = default;
        // Whether the same records would be shown, whatever they hold.
        bool sameReader(const Sources& other) const;
    };
    template <class R>
    struct Gathered {
        std::shared_ptr<const DatedRecords<R>> list;
        Selection selection;
        Sources sources;
    };
    static Sources sourcesOf(quint64 records);
    // The list of the selection: the one gathered last when it was gathered
    // for the same selection and the same reader (mended by the changes
    // named since, when the store changed), otherwise gathered from the
    // store; `dated` gives a record's local milliseconds when the list
    // keeps it.
    template <class R, class Dated>
    std::shared_ptr<const DatedRecords<R>> gathered(Gathered<R>& last, NamedChanges& changes,
                                                           const Store<R>& store, const Selection& selection,
                                                           Dated dated) const;
    void nullifyCache();
    // Also forgets every list gathered before: a log-in or log-out.
    void forgetEverything();
    // The ranges [first, last) of each period in a list sorted by date.
    template <class R>
    static std::vector<std::pair<size_t, size_t>> rangesOf(const DatedRecords<R>& list, const QList<Period>& periods);
    QList<double> distribution(int size, int (*position)(const QDateTime&)) const;
    // What the series read of the patient of each kept appointment: its
    // gender (-1 without a patient in the store) and whether the
    // appointment is the patient's first. Kept until the list, the
    // patients or the appointments index change.
    struct PatientFacts {
        std::shared_ptr<const DatedAppointments> list;
        quint64 patients = 0;
        RecordContext::Stamp stamp;
        std::vector<int> gender;
        std::vector<bool> first;
    };
    const PatientFacts& patientFacts(const std::shared_ptr<const DatedAppointments>& list) const;

    mutable std::shared_ptr<const DatedAppointments> _appointmentsCache;
    mutable std::shared_ptr<const DatedReceipts> _receiptsCache;
    mutable Selection _appointmentsSelection;
    mutable Selection _receiptsSelection;
    mutable PatientFacts _facts;
    mutable Gathered<Appointment> _lastAppointments;
    mutable Gathered<Expense> _lastReceipts;
    // The records named by the stores' notices since each list was gathered.
    mutable NamedChanges _appointmentChanges;
    mutable NamedChanges _receiptChanges;
    mutable int _wholeGatherings = 0;
    std::optional<std::pair<QDateTime, QDateTime>> _savedDayRange;
    // What a picked range is taken in through: once the controller is
    // destroyed, a dialog closing late changes nothing. Last, so it goes first.
    QObject _lifetime;
};

ChartsController& chartsCtrl();

// A name of more than 20 characters cut to its first 17 and "...".
QString shortName(const QString& name);

}  // namespace kalvo

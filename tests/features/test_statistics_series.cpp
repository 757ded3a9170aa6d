// The statistics series over one small clinic in the real stores: four
// patients (one without visits), a dozen appointments and four receipts,
// for a doctor user who cannot see the appointments of a locked doctor.
// It covers the inclusive ends of the range, archived and locked first
// visits, appointments without a patient or with a patient who is gone,
// receipts counted whatever the doctor, the doctor filter and the archive
// switch, and a range without periods.
#include <QScopeGuard>
#include <numeric>

#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/patients/patients.h"
#include "features/statistics/charts_controller.h"
#include "support/appointment_changes.h"
#include "support/program_clinic.h"
#include "support/store_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_current_user.h"
#include "support/installed_seam.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

QDateTime at(int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(2024, m, d), QTime(h, min, s, ms));
}

Appointment visit(const QString& id, std::optional<QString> patient, QStringList doctors, QDateTime date, bool done,
                  double paid, bool archived = false) {
    Appointment a;
    a.id = id;
    a.patientID = std::move(patient);
    a.operatorsIDs = std::move(doctors);
    a.date = std::move(date);
    a.isDone = done;
    a.paid = paid;
    a.price = 100;
    if (archived) a.archived = true;
    return a;
}

Expense receipt(const QString& id, QDateTime date, double amount, bool paid, QStringList doctors,
                bool archived = false) {
    Expense e;
    e.id = id;
    e.date = std::move(date);
    e.amount = amount;
    e.paid = paid;
    e.issuer = QStringLiteral("Dental Supply");
    e.operatorsIDs = std::move(doctors);
    if (archived) e.archived = true;
    return e;
}

Patient patient(const QString& id, int gender) {
    Patient p;
    p.id = id;
    p.setTitle(id);
    p.gender = gender;
    return p;
}

QList<double> doneOf(const QList<std::array<double, 2>>& pairs, int which) {
    QList<double> out;
    for (const auto& p : pairs) out.push_back(p[size_t(which)]);
    return out;
}

}  // namespace

class TestStatisticsSeries : public QObject {
    Q_OBJECT
    test::ProgramClinic _clinic;

private slots:
    void initTestCase() {
        // Wednesday 20 March 2024 at noon.
        QVERIFY(_clinic.start(at(3, 20, 12, 0), std::make_shared<test::FakeCurrentUser>(QStringLiteral("doctor"))));

        Doctor open;
        open.id = QStringLiteral("d1");
        open.setTitle(QStringLiteral("Dr Open"));
        Doctor locked;
        locked.id = QStringLiteral("d2");
        locked.setTitle(QStringLiteral("Dr Locked"));
        locked.lockToUserIDs = {QStringLiteral("someone-else")};
        Doctor other;
        other.id = QStringLiteral("d3");
        other.setTitle(QStringLiteral("Dr Other"));
        for (const Doctor& d : {open, locked, other}) doctors().observableDict.set(d);
        for (const Patient& p : {patient("p1", 0), patient("p2", 1), patient("p3", 0), patient("p4", 1)})
            patients().observableDict.set(p);

        const QStringList d1{QStringLiteral("d1")};
        const QList<Appointment> visits{
            // p1: an archived first visit before the range, one at its
            // very start and one at its very end, one just after it.
            visit("a0", "p1", d1, at(2, 20, 10), true, 50, true),
            visit("a1", "p1", d1, at(3, 1), true, 100),
            visit("a10", "p1", d1, at(3, 31, 23, 59, 59, 999), false, 0),
            visit("a11", "p1", d1, at(4, 1), true, 500),
            // p2: first seen before the range, then a visit with two
            // doctors (paid nothing), a missed one, and one of last night.
            visit("a7", "p2", d1, at(2, 25, 9), true, 30),
            visit("a2", "p2", {"d1", "d3"}, at(3, 5, 9, 30), true, 0),
            visit("a3", "p2", d1, at(3, 10, 14), false, 0),
            visit("a12", "p2", d1, at(3, 19, 20), false, 0),
            // p3: a first visit with the locked doctor, then a missed one
            // that was paid in advance.
            visit("a4", "p3", {"d2"}, at(3, 2, 10), true, 70),
            visit("a5", "p3", d1, at(3, 12, 11), false, 40),
            // Without a patient, and with a patient who is gone.
            visit("a8", std::nullopt, d1, at(3, 15, 16), true, 25),
            visit("a9", "gone", {"d3"}, at(3, 18, 8), true, 10),
        };
        for (const Appointment& a : visits) appointments().observableDict.set(a);
        for (const Expense& e : {receipt("r1", at(3, 3, 10), 200, true, d1), receipt("r2", at(3, 3, 15), 50, false, {"d3"}),
                                 receipt("r3", at(2, 28, 10), 999, true, d1),
                                 receipt("r4", at(3, 4, 10), 77, true, d1, true)})
            expenses().observableDict.set(e);
        QVERIFY(test::runQueued());
    }

    void cleanupTestCase() {
        expenses().observableDict.clear();
        _clinic.stop();
    }

    void init() {
        showArchived().set(false);
        ChartsController& ctrl = chartsCtrl();
        ctrl.filterByDoctor(std::nullopt);
        // March, cut into weeks from Sunday 25 February.
        ctrl.selectedInterval.set(StatsInterval::weeks);
        ctrl.selectedStart.set(at(3, 1));
        ctrl.selectedEnd.set(at(3, 31, 23, 59, 59, 999));
        QVERIFY(test::runQueued());
    }

    void theSeriesOfTheRange() {
        const ChartsController& ctrl = chartsCtrl();
        QCOMPARE(ctrl.periods().size(), 6);
        QStringList ids;
        for (const Appointment& a : ctrl.filteredAppointments()->records) ids.push_back(a.id);
        // Both ends included, a millisecond after the end not; locked and
        // archived ones left out.
        QCOMPARE(ids, (QStringList{"a1", "a2", "a3", "a5", "a8", "a9", "a12", "a10"}));
        QCOMPARE(ctrl.groupedAppointments().counts(), (QList<double>{1, 1, 3, 2, 0, 1}));
        QCOMPARE(ctrl.groupedPayments(), (QList<double>{100, 0, 25, 10, 0, 0}));
        // Paid or not, and whatever their doctor.
        QCOMPARE(ctrl.groupedExpenses(), (QList<double>{0, 250, 0, 0, 0, 0}));
        // p1's archived visit is not seen, so March 1 is p1's first; p2 came
        // before the range; p3's first is locked but still first.
        QCOMPARE(ctrl.newPatients(), (QList<double>{1, 0, 0, 0, 0, 0}));
        const auto doneMissed = ctrl.doneAndMissedAppointments();
        QCOMPARE(doneOf(doneMissed, 0), (QList<double>{1, 1, 1, 1, 0, 0}));
        // Last night's visit and the one at the end are not missed yet.
        QCOMPARE(doneOf(doneMissed, 1), (QList<double>{0, 0, 2, 0, 0, 0}));

        QList<double> hours(24, 0);
        for (int h : {0, 9, 14, 11, 16, 8, 20, 23}) hours[h] += 1;
        QCOMPARE(ctrl.timeOfDayDistribution(), hours);
        QCOMPARE(ctrl.dayOfWeekDistribution(), (QList<double>{1, 3, 0, 0, 2, 0, 2}));
        QList<double> days(31, 0);
        for (int d : {1, 5, 10, 12, 15, 18, 19, 31}) days[d - 1] += 1;
        QCOMPARE(ctrl.dayOfMonthDistribution(), days);
        QList<double> months(12, 0);
        months[2] = 8;
        QCOMPARE(ctrl.monthOfYearDistribution(), months);
        // Once per appointment; none for the visit without a patient or
        // with a patient who is gone.
        QCOMPARE(ctrl.femaleMale(), (std::array<int, 2>{3, 3}));
    }

    void oneDoctorsView() {
        ChartsController& ctrl = chartsCtrl();
        ctrl.filterByDoctor(QStringLiteral("d3"));
        QStringList ids;
        for (const Appointment& a : ctrl.filteredAppointments()->records) ids.push_back(a.id);
        QCOMPARE(ids, (QStringList{"a2", "a9"}));
        // p2's first visit was with another doctor.
        QCOMPARE(ctrl.newPatients(), (QList<double>{0, 0, 0, 0, 0, 0}));
        QCOMPARE(ctrl.groupedExpenses(), (QList<double>{0, 250, 0, 0, 0, 0}));
        QCOMPARE(ctrl.femaleMale(), (std::array<int, 2>{0, 1}));
    }

    void withTheArchiveShown() {
        showArchived().set(true);
        QVERIFY(test::runQueued());
        const ChartsController& ctrl = chartsCtrl();
        QCOMPARE(ctrl.groupedExpenses(), (QList<double>{0, 327, 0, 0, 0, 0}));
        // p1's archived visit of February is first now.
        QCOMPARE(ctrl.newPatients(), (QList<double>{0, 0, 0, 0, 0, 0}));
        QCOMPARE(ctrl.filteredAppointments()->size(), size_t(8));
    }

    // The kept lists are the records as they were; a saved change shows
    // after the next change of the range.
    void theListsAreKeptUntilTheRangeChanges() {
        ChartsController& ctrl = chartsCtrl();
        QCOMPARE(ctrl.groupedPayments().first(), 100.0);
        Appointment changed = *appointments().get(QStringLiteral("a1"));
        changed.paid = 120;
        appointments().observableDict.set(changed);
        QVERIFY(test::runQueued());
        QCOMPARE(ctrl.groupedPayments().first(), 100.0);
        ctrl.selectedStart.set(ctrl.selectedStart());
        QVERIFY(test::runQueued());
        QCOMPARE(ctrl.groupedPayments().first(), 120.0);
        changed.paid = 100;
        appointments().observableDict.set(changed);
        QVERIFY(test::runQueued());
    }

    // A range set again over records that did not change gives the lists
    // gathered before; any change of what they were read from, or of who
    // reads them, gives new figures.
    void theSameRangeAgainShowsWhatChanged_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("appointments");
        QTest::addColumn<double>("expenses");
        // Whether the appointments' list is the one gathered before.
        QTest::addColumn<bool>("sameList");
        QTest::newRow("nothing") << "" << 8 << 250.0 << true;
        QTest::newRow("a visit saved") << "visit" << 8 << 250.0 << false;
        QTest::newRow("a receipt saved") << "receipt" << 8 << 350.0 << true;
        QTest::newRow("the calendar narrowed to a doctor") << "filter" << 2 << 250.0 << false;
        QTest::newRow("a doctor locked to someone else") << "lock" << 2 << 50.0 << false;
        QTest::newRow("an administrator logged in") << "login" << 9 << 250.0 << false;
    }
    void theSameRangeAgainShowsWhatChanged() {
        QFETCH(QString, change);
        QFETCH(int, appointments);
        QFETCH(double, expenses);
        QFETCH(bool, sameList);
        ChartsController& ctrl = chartsCtrl();
        const auto before = ctrl.filteredAppointments();
        QCOMPARE(before->size(), size_t(8));
        QCOMPARE(ctrl.groupedPayments().first(), 100.0);
        auto sum = [](const QList<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); };
        QCOMPARE(sum(ctrl.groupedExpenses()), 250.0);

        const Appointment visit = *kalvo::appointments().get(QStringLiteral("a1"));
        const Expense receipt = *kalvo::expenses().get(QStringLiteral("r1"));
        const Doctor doctor = *doctors().get(QStringLiteral("d1"));
        std::optional<test::InstalledSeam<CurrentUserInfo>> administrator;
        const auto restore = qScopeGuard([&] {
            kalvo::appointments().observableDict.set(visit);
            kalvo::expenses().observableDict.set(receipt);
            doctors().observableDict.set(doctor);
            kalvo::appointments().doctorFilter.set(QString());
            administrator.reset();
            QVERIFY(test::runQueued());
        });
        if (change == "visit") {
            Appointment paidMore = visit;
            paidMore.paid = 120;
            kalvo::appointments().observableDict.set(paidMore);
        } else if (change == "receipt") {
            Expense dearer = receipt;
            dearer.amount = 300;
            kalvo::expenses().observableDict.set(dearer);
        } else if (change == "filter") {
            kalvo::appointments().doctorFilter.set(QStringLiteral("d3"));
        } else if (change == "lock") {
            Doctor locked = doctor;
            locked.lockToUserIDs = {QStringLiteral("someone-else")};
            doctors().observableDict.set(locked);
        } else if (change == "login") {
            // Installing the user tells the listeners, as a log-in does.
            administrator.emplace(currentUserSeam(), std::make_shared<test::FakeCurrentUser>(QStringLiteral("admin")));
        }
        QVERIFY(test::runQueued());
        // What choosing the screen again does.
        ctrl.selectedStart.set(ctrl.selectedStart());
        QVERIFY(test::runQueued());

        const auto after = ctrl.filteredAppointments();
        QCOMPARE(after->size(), size_t(appointments));
        QCOMPARE(after == before, sameList);
        QCOMPARE(sum(ctrl.groupedExpenses()), expenses);
        if (change == "visit") QCOMPARE(ctrl.groupedPayments().first(), 120.0);
    }

    void aRangeWithoutPeriods() {
        ChartsController& ctrl = chartsCtrl();
        ctrl.selectedInterval.set(StatsInterval::days);
        ctrl.selectedStart.set(at(3, 20));
        ctrl.selectedEnd.set(at(3, 10));
        QVERIFY(ctrl.periods().isEmpty());
        QVERIFY(ctrl.groupedPayments().isEmpty());
        QVERIFY(ctrl.newPatients().isEmpty());
        QVERIFY(ctrl.doneAndMissedAppointments().isEmpty());
        QCOMPARE(ctrl.dayOfWeekDistribution(), QList<double>(7, 0));
        QCOMPARE(ctrl.femaleMale(), (std::array<int, 2>{0, 0}));
    }
    // A list gathered again for the same selection after records changed
    // is the one gathered before, mended by each change: the same as a
    // list gathered from the whole store, and so every figure.
    void aMendedListEqualsOneGatheredAnew_data() {
        // The doctor the statistics are narrowed to ("" for all), and whether the
        // list is gathered anew from the whole store.
        test::addAppointmentChangeRows<QString>("doctor", "gatheredAnew", {
            {"a visit added in the range", "add", ""},
            {"a visit added outside it", "addElsewhere", ""},
            {"a visit moved to another day", "moveDay", ""},
            {"a visit moved out of the range", "moveOut", ""},
            {"a visit moved into the range", "moveIn", ""},
            {"a visit moved to the moment of another", "tie", ""},
            {"a visit given another patient", "patient", ""},
            {"a visit given another doctor, out of the view", "doctorOut", "d3"},
            {"a visit given the view's doctor", "doctorIn", "d3"},
            {"a visit done, paid more", "done", ""},
            {"a visit archived", "archive", ""},
            {"a visit unarchived", "unarchive", ""},
            {"a visit deleted", "delete", ""},
            {"visits changed in a batch", "batch", ""},
            {"several changes before their notices arrive", "several", ""},
            {"a receipt added", "receipt", ""},
            {"a receipt's amount and day changed", "receiptEdit", ""},
            {"a receipt unarchived", "receiptUnarchive", ""},
            {"a receipt deleted", "receiptDelete", ""},
            {"a reload naming nothing", "reload", "", true},
        });
    }
    void aMendedListEqualsOneGatheredAnew() {
        QFETCH(QString, change);
        QFETCH(QString, doctor);
        QFETCH(bool, gatheredAnew);
        ObservableDict<Appointment>& visits = kalvo::appointments().observableDict;
        ObservableDict<Expense>& receipts = kalvo::expenses().observableDict;
        const QList<Appointment> visitsBefore = visits.values();
        const QList<Expense> receiptsBefore = receipts.values();
        const auto restore = qScopeGuard([&] {
            visits.clear();
            visits.setAll(visitsBefore);
            receipts.clear();
            receipts.setAll(receiptsBefore);
            QVERIFY(test::runQueued());
        });
        ChartsController& ctrl = chartsCtrl();
        ctrl.filterByDoctor(doctor.isEmpty() ? std::nullopt : std::optional<QString>(doctor));
        QVERIFY(test::runQueued());
        // What a reader of every figure sees of both lists.
        auto figures = [](const ChartsController& c) {
            QStringList out;
            for (const Appointment& a : c.filteredAppointments()->records) out << a.id;
            for (const Expense& e : c.filteredReceipts()->records) out << e.id;
            for (const QList<double>& series : {c.groupedAppointments().counts(), c.groupedPayments(),
                                                c.groupedExpenses(), c.newPatients(), c.timeOfDayDistribution()})
                for (double v : series) out << QString::number(v);
            out << QString::number(c.femaleMale()[0]) << QString::number(c.femaleMale()[1]);
            return out;
        };
        const QStringList before = figures(ctrl);
        const int whole = ctrl.wholeGatherings();
        // The tie: behind a5 in the store, a9 comes after it on the same moment.
        const test::ClinicChanges changes{
            .add = visit("n1", "p4", {"d1"}, at(3, 7, 9), true, 60),
            .addElsewhere = visit("n1", "p4", {"d1"}, at(4, 7, 9), true, 60),
            .moveDay = {"a3", at(3, 27, 8)},
            .moveIn = {"a11", at(3, 14, 8)},
            .moveOut = {"a1", at(2, 27, 8)},
            .tie = {"a9", at(3, 12, 11)},
            .patient = {"a1", QStringLiteral("p4")},
            .doctorOut = {"a9", {QStringLiteral("d1")}},
            .doctorIn = {"a3", {QStringLiteral("d1"), QStringLiteral("d3")}},
            .done = {"a3", 80},
            .archive = "a5",
            .unarchive = "a0",
            .deleted = "a2",
            .batch = {{"a8", at(3, 2, 10)}, visit("n1", "p4", {"d1"}, at(3, 2, 10), false, 0), "a1", "a12"},
            .several = {visit("n1", "p4", {"d1"}, at(3, 12, 11), true, 5), "a1", "a10"},
        };
        if (test::makeAppointmentChange(change, changes, visits)) {
        } else if (change == "receipt") {
            receipts.set(receipt("n2", at(3, 20, 10), 40, true, {"d1"}));
        } else if (change == "receiptEdit") {
            Expense e = *receipts.find(QStringLiteral("r2"));
            e.amount = 75;
            e.date = at(3, 28, 9);
            receipts.set(e);
        } else if (change == "receiptUnarchive") {
            Expense e = *receipts.find(QStringLiteral("r4"));
            e.archived = false;
            receipts.set(e);
        } else if (change == "receiptDelete") {
            receipts.remove(QStringLiteral("r1"));
        } else {
            QCOMPARE(change, QStringLiteral("reload"));
            Appointment a = *visits.find(QStringLiteral("a1"));
            a.paid = 10;
            visits.silently([&] { visits.set(a); });
            visits.notifyView();
        }
        QVERIFY(test::runQueued());
        // What choosing the screen again does.
        ctrl.selectedStart.set(ctrl.selectedStart());
        QVERIFY(test::runQueued());
        const QStringList after = figures(ctrl);
        // A visit outside the range changes nothing shown.
        QCOMPARE(after != before, change != "addElsewhere");
        ChartsController fresh;
        fresh.selectedInterval.set(ctrl.selectedInterval());
        fresh.selectedStart.set(ctrl.selectedStart());
        fresh.selectedEnd.set(ctrl.selectedEnd());
        fresh.selectedDoctor.set(ctrl.selectedDoctor());
        QCOMPARE(after, figures(fresh));
        QCOMPARE(ctrl.wholeGatherings() > whole, gatheredAnew);
    }
};

KALVO_CORE_TEST_MAIN(TestStatisticsSeries)
#include "test_statistics_series.moc"

// The dashboard over the real stores: what each role and permission sees
// (tiles and charts, today's patients, or only the top row), the mode pill,
// today's figures (payments of done visits only, a new patient counted
// once, locked and archived visits left out), today's list taking each kind
// of change of the store as a list made anew has it, the greeting's cut name, the
// charts narrowed by the statistics doctor while the tiles are not, and the
// buttons that open the statistics and an appointment; and that the tiles
// show their whole captions in every language at the clinic's window sizes,
// equally tall; and that today's patients keep their names in a strip that
// scrolls.
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTabBar>

#include "common_widgets/item_title.h"
#include "common_widgets/payment_pill.h"
#include "common_widgets/theme.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/dashboard/dashboard_controller.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_square.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "features/statistics/charts/styled_bar_chart.h"
#include "features/statistics/charts/styled_line_chart.h"
#include "features/statistics/charts_controller.h"
#include "services/localization/localization.h"
#include "support/appointment_changes.h"
#include "support/program_clinic.h"
#include "support/store_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_current_user.h"
#include "support/fake_record_openers.h"
#include "support/ink_columns.h"
#include "support/installed_seam.h"
#include "support/interface_language.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// A local time in 2024, so that a visit can be written as month, day and hour; left out, the hour
// is midnight. The clinic's "today" in this class is at(3, 14).
QDateTime at(int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(2024, m, d), QTime(h, min)); }

// Builds a visit with a single operator. The archived member is touched only when it is to be
// true, so an ordinary visit keeps that member's own default rather than an explicit false.
Appointment visit(const QString& id, const QString& patient, const QString& doctor, QDateTime date, bool done,
                  double paid, bool archived = false) {
    Appointment a;
    a.id = id;
    a.patientID = patient;
    a.operatorsIDs = {doctor};
    a.date = std::move(date);
    a.isDone = done;
    a.paid = paid;
    if (archived) a.archived = true;
    return a;
}

// The tiles' texts in the order in which findChildren meets them, which the tests read as: visits
// today, new patients today, payments today with two decimals. A screen without tiles gives an
// empty list.
QStringList tileValues(const DashboardScreen& screen) {
    QStringList out;
    for (auto* square : screen.findChildren<DashboardSquare*>()) out.push_back(square->value());
    return out;
}

}  // namespace

// The tests share one running clinic, its stores and one user object, and run in the order they
// stand here. What a test leaves in the stores or the user is still there for the next one, so
// each sets the role it needs and refills the visits it counts.
class TestDashboard : public QObject {
    Q_OBJECT
    test::ProgramClinic _clinic;
    // The clinic is started with this same pointer, so a test changes who is logged in by writing
    // to its fields. init() does not put the fields back: permissions set by one test last until
    // another overwrites them.
    std::shared_ptr<test::FakeCurrentUser> _user = std::make_shared<test::FakeCurrentUser>(QStringLiteral("admin"));

    // Empties the appointments and, if asked, fills in the day that the figures below are worked
    // out from. An administrator counts t1, t2, t3 and t4, paid 150 + 80 + 999 = 1229; a user kept
    // from the locked doctor counts t1, t2 and t3, paid 150 + 80 = 230.
    void seedToday(bool withToday) {
        appointments().observableDict.clear();
        if (withToday) {
            // p1's very first visit, done and paid 150, and a second one
            // today, not done, paid 200 in advance.
            appointments().observableDict.set(visit("t1", "p1", "d1", at(3, 14, 9), true, 150));
            // Not done, so its 200 is left out of today's payments although the visit itself is
            // counted. It is set before t3 but is later in the day, which lets the strip's test
            // tell order by time from order of entry.
            appointments().observableDict.set(visit("t2", "p1", "d1", at(3, 14, 16), false, 200));
            // p2 came before; a locked and an archived visit today.
            appointments().observableDict.set(visit("t3", "p2", "d1", at(3, 14, 11), true, 80));
            // This February visit is what keeps p2 from counting as a new patient today.
            appointments().observableDict.set(visit("old", "p2", "d1", at(2, 1, 9), true, 10));
            // The odd sum of 999 makes a visit that slips into a total easy to spot: 230 would
            // turn into 1229.
            appointments().observableDict.set(visit("t4", "p1", "d2", at(3, 14, 12), true, 999));
            appointments().observableDict.set(visit("t5", "p1", "d1", at(3, 14, 13), true, 999, true));
        }
        // The store's notices are queued. They are delivered here so that the caller finds the
        // lists and figures already following the new visits.
        QVERIFY(test::runQueued());
    }

private slots:
    void initTestCase() {
        // The clock stands at 14 March 2024, 18:05. The visits seeded for "today", the day looked
        // up in the line chart and the date line in theTexts() all depend on this moment.
        QVERIFY(_clinic.start(at(3, 14, 18, 5), _user));
        Doctor d1;
        d1.id = QStringLiteral("d1");
        d1.setTitle(QStringLiteral("Dr Open"));
        Doctor d2;
        d2.id = QStringLiteral("d2");
        d2.setTitle(QStringLiteral("Dr Locked"));
        // Locked to a user whom no test logs in as, so d2's visits are left out for doctors and
        // secretaries, while the administrator still sees them.
        d2.lockToUserIDs = {QStringLiteral("someone-else")};
        doctors().observableDict.set(d1);
        doctors().observableDict.set(d2);
        for (const char* id : {"p1", "p2"}) {
            Patient p;
            p.id = QString::fromLatin1(id);
            p.setTitle(QStringLiteral("Patient ") + p.id);
            patients().observableDict.set(p);
        }
        QVERIFY(test::runQueued());
    }
    void cleanupTestCase() {
        _clinic.stop();
    }
    // Runs before each test and each data row. It clears the archive switch, the statistics doctor
    // and the chart selection, but not the user, the appointments or the dashboard's chosen tab;
    // tests that change those look after them on their own.
    void init() {
        showArchived().set(false);
        chartsCtrl().filterByDoctor(std::nullopt);
        chartsCtrl().resetSelected();
        QVERIFY(test::runQueued());
    }

    // The "tiles" column stands for the tiles and the charts, which come and go together; "strip"
    // is today's patients. The last row has both permissions and visits today and still expects no
    // strip: a user who gets the tiles does not get the strip as well.
    void visibility_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("tiles");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<QString>("mode");
        QTest::newRow("no rights: the top row only") << "secretary" << QStringList{} << true << false << false << "USER";
        QTest::newRow("appointments, nobody today") << "secretary" << QStringList{"appointments"} << false << false
                                                    << false << "USER";
        QTest::newRow("appointments, patients today") << "secretary" << QStringList{"appointments"} << true << false
                                                      << true << "USER";
        QTest::newRow("an administrator without reports") << "admin" << QStringList{} << false << true << false
                                                          << "ADMIN";
        QTest::newRow("a doctor with reports") << "doctor" << QStringList{"reports", "appointments"} << true << true
                                               << false << "USER";
    }
    void visibility() {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, today);
        QFETCH(bool, tiles);
        QFETCH(bool, strip);
        QFETCH(QString, mode);
        seedToday(today);
        _user->role = role;
        _user->permissions = QSet<QString>(permissions.begin(), permissions.end());
        // The visits and the user are settled before the screen is built, since the checks look at
        // it straight after its constructor, with no events run in between.
        DashboardScreen screen;
        QCOMPARE(screen.objectName(), QStringLiteral("dashboardScreen"));
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("dashboardSquares")) != nullptr, tiles);
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("dashboardCharts")) != nullptr, tiles);
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("dashboardToday")) != nullptr, strip);
        auto* pill = screen.findChild<PaymentPill*>(QStringLiteral("dashboardModePill"));
        QVERIFY(pill);
        QCOMPARE(pill->value(), mode);
        // Only the administrator's pill is blue; the other roles share one fixed orange.
        QCOMPARE(pill->textColor(), role == QLatin1String("admin") ? accentBlue().normal : QColor(0xFFD83B01));
        if (strip) {
            // Today's visible appointments, in their order.
            QStringList shown;
            for (auto* title : screen.findChildren<ItemTitle*>()) shown.push_back(title->record().id);
            // By time of day: t1 at 9:00, t3 at 11:00, t2 at 16:00. The locked doctor's t4 at
            // 12:00 and the archived t5 at 13:00 are missing from between them.
            QCOMPARE(shown, (QStringList{"t1", "t3", "t2"}));
        }
    }

    // Checks the controller's numbers and then the tiles' texts for the same doctor. p1 has two
    // visits today and no earlier one, so counts once as new; p2 was here in February, so does not
    // count.
    void todaysFigures() {
        seedToday(true);
        _user->role = QStringLiteral("doctor");
        _user->permissions = {QStringLiteral("reports")};
        const DashboardController& ctrl = dashboardCtrl();
        QCOMPARE(ctrl.todayAppointments().size(), 3);
        QCOMPARE(ctrl.paymentsToday(), 230.0);
        QCOMPARE(ctrl.newPatientsToday(), 1);
        DashboardScreen screen;
        QCOMPARE(tileValues(screen), (QStringList{"3", "1", "230.00"}));
    }

    // The two rows marked true are the changes a controller cannot follow one by one: several made
    // before the first notice arrives, and a notice that names no visit. There the list has to be
    // made anew from the store.
    void todaysListTakesEachChange_data() {
        // Whether the list is made again from the whole store.
        test::addAppointmentChangeRows("madeAgain", {
            {"added today", "add"},
            {"added another day", "addElsewhere"},
            {"moved into today", "moveIn"},
            {"moved out of today", "moveOut"},
            {"moved within today, same time as another", "tie"},
            {"to a locked doctor", "doctorOut"},
            {"archive", "archive"},
            {"unarchive", "unarchive"},
            {"delete", "delete"},
            {"batch taken in silently", "batch"},
            {"several changes before their notices arrive", "several", true},
            {"notice naming nothing", "nothing", true},
        });
    }
    // Lets a living controller take one change, then compares its list with that of a controller
    // created afterwards, ids and order alike. No expected list is written out: the new
    // controller, which has no earlier state to carry over, is the measure.
    void todaysListTakesEachChange() {
        QFETCH(QString, change);
        QFETCH(bool, madeAgain);
        seedToday(true);
        // A doctor, for whom the locked doctor's visits are left out.
        _user->role = QStringLiteral("doctor");
        // The user is set before the list is first read, and the count of lists made is taken only
        // after that reading. A list made for the seeding or for the change of user therefore does
        // not count as one caused by the change under test.
        _user->permissions = {QStringLiteral("reports")};
        ObservableDict<Appointment>& dict = appointments().observableDict;
        const DashboardController& ctrl = dashboardCtrl();
        QCOMPARE(ctrl.todayAppointments().size(), 3);
        const int made = ctrl.todayListsMade();
        // The times put the changed visit in different places of t1 9:00, t3 11:00, t2 16:00:
        // "add" lands between t1 and t3, "moveIn" goes before them all, and "tie" gives t2 the
        // very time of t1, where only the rule for equal times settles the order.
        const test::ClinicChanges changes{
            .add = visit("n1", "p2", "d1", at(3, 14, 10), false, 0),
            .addElsewhere = visit("n1", "p2", "d1", at(3, 15, 10), false, 0),
            .moveIn = {"old", at(3, 14, 8)},
            .moveOut = {"t3", at(3, 13, 11)},
            .tie = {"t2", at(3, 14, 9)},
            .doctorOut = {"t1", {QStringLiteral("d2")}},
            .archive = "t3",
            .unarchive = "t5",
            .deleted = "t1",
            .batch = {{"t2", at(3, 14, 7)}, visit("n1", "p1", "d1", at(3, 14, 11), true, 5), "t3", "t1"},
            .several = {visit("n1", "p2", "d1", at(3, 14, 10), false, 0), {}, "t3"},
        };
        // The helper returns false for a change it does not know. The one such row allowed is
        // "nothing", so a misspelt name fails here instead of passing as a test without a change;
        // the notice is then sent with no visit altered.
        if (!test::makeAppointmentChange(change, changes, dict)) {
            QCOMPARE(change, QStringLiteral("nothing"));
            dict.notifyView();
        }
        QVERIFY(test::runQueued());
        QStringList kept;
        for (const Appointment& a : ctrl.todayAppointments()) kept << a.id;
        const DashboardController fresh;
        QStringList rebuilt;
        for (const Appointment& a : fresh.todayAppointments()) rebuilt << a.id;
        QCOMPARE(kept, rebuilt);
        // Asked only after the list has been read above, so a list made as late as that reading is
        // counted too. The comparison works both ways: making the list needlessly fails the test
        // just as failing to make it does.
        QCOMPARE(ctrl.todayListsMade() > made, madeAgain);
    }

    // Two visits of one new patient, of which only the done one is paid into the figure: 150.00,
    // not 350.00. The administrator gets the tiles by role, whatever permissions the test before
    // left.
    void theFigureOfOneDonePayment() {
        appointments().observableDict.clear();
        appointments().observableDict.set(visit("t1", "p1", "d1", at(3, 14, 9), true, 150));
        appointments().observableDict.set(visit("t2", "p1", "d1", at(3, 14, 16), false, 200));
        QVERIFY(test::runQueued());
        _user->role = QStringLiteral("admin");
        DashboardScreen screen;
        QCOMPARE(tileValues(screen), (QStringList{"2", "1", "150.00"}));
    }

    // Narrows the statistics to d3, who has no visits here: the bar chart goes empty while the
    // first tile still counts the administrator's four. With the narrowing lifted, the second tab
    // shows the payments again.
    void theChartsFollowTheStatisticsDoctor() {
        seedToday(true);
        _user->role = QStringLiteral("admin");
        // The chosen tab is kept by the controller, not by the screen, so it is set before the
        // screen is built; the bar chart is expected on tab 0.
        dashboardCtrl().selectedTab.set(0);
        chartsCtrl().filterByDoctor(QStringLiteral("d3"));
        QVERIFY(test::runQueued());
        DashboardScreen screen;
        QVERIFY(test::runQueued());
        auto* bar = qobject_cast<StyledBarChart*>(screen.chartBody());
        QVERIFY(bar);
        QVERIFY(bar->isEmpty());
        QCOMPARE(tileValues(screen).first(), QStringLiteral("4"));

        chartsCtrl().filterByDoctor(std::nullopt);
        QVERIFY(test::runQueued());
        screen.chartTabs()->setCurrentIndex(1);
        QVERIFY(test::runQueued());
        // The tab bar writes its choice back to the controller, and from there the next dashboard
        // takes it.
        QCOMPARE(dashboardCtrl().selectedTab(), 1);
        auto* line = qobject_cast<StyledLineChart*>(screen.chartBody());
        QVERIFY(line);
        QVERIFY(!line->isEmpty());
        QVERIFY(line->tooltipOf(13).startsWith(QStringLiteral("<span")));
        // The chart's points count from 0 at the first of the month, so 13 is 14 March. Its 1229
        // is 150 + 80 + 999; the unfinished visit's 200 and the archived 999 are not in it.
        QVERIFY(line->tooltipOf(13).contains(QStringLiteral("Payments in USD: 1229.00")));
        // The tab chosen lasts: the next dashboard opens on it.
        DashboardScreen again;
        QVERIFY(test::runQueued());
        QCOMPARE(again.chartTabs()->currentIndex(), 1);
        // Put back because the choice outlives this test's screens.
        dashboardCtrl().selectedTab.set(0);
        QVERIFY(test::runQueued());
    }

    // Doctors who see only their own appointments log in one after the
    // other, then the administrator: the first dashboard of each, built
    // right after the log-in as the shell does, shows only that user's
    // figures and patients.
    void eachUsersFirstDashboardIsTheirOwn() {
        // d3 exists only for this test and is removed at its end. Between them the four visits
        // give each user a different set of figures, so numbers left over from the user before
        // would show.
        Doctor d3;
        d3.id = QStringLiteral("d3");
        d3.setTitle(QStringLiteral("Dr Third"));
        doctors().observableDict.set(d3);
        appointments().observableDict.clear();
        appointments().observableDict.set(visit("a1", "p1", "d1", at(3, 14, 9), true, 100));
        appointments().observableDict.set(visit("a2", "p2", "d1", at(3, 14, 10), true, 50));
        appointments().observableDict.set(visit("a3", "p2", "d3", at(3, 14, 11), true, 70));
        // Earlier in the month, so it adds to the charts' count but not to the tiles. It also
        // makes p2 a known patient: d1 is expected to have one new patient, p1, although this
        // visit belongs to d3 and is hidden from d1.
        appointments().observableDict.set(visit("a4", "p2", "d3", at(3, 2, 11), true, 5));
        localSettings().doctorsSeeOnlyOwn = true;
        QVERIFY(test::runQueued());

        // One log-in and what it should show: the tiles' texts in their order, the visits in the
        // month's chart, and the ids in the strip. The strip is checked for doctors only, so the
        // administrator's stays empty.
        struct Login {
            QString user;
            QString role;
            QString doctor;
            QStringList tiles;
            double monthCount;
            QStringList strip;
        };
        // d1 has a1 and a2, paid 100 + 50. d3 has only a3 today, paid 70, but two visits in the
        // month with a4. The administrator has all three of today's, 100 + 50 + 70 = 220, and four
        // in the month.
        const QList<Login> logins{
            {"u-d1", "doctor", "d1", {"2", "1", "150.00"}, 2, {"a1", "a2"}},
            {"u-d3", "doctor", "d3", {"1", "0", "70.00"}, 2, {"a3"}},
            {"u-admin", "admin", "", {"3", "1", "220.00"}, 4, {}},
        };
        for (const Login& login : logins) {
            _user->id = login.user;
            _user->role = login.role;
            _user->doctorId = login.doctor;
            _user->permissions = {QStringLiteral("reports")};
            // What the log-in does before the dashboard is built.
            currentUserChanges().set(currentUserChanges()() + 1);
            // Follows the change of the user's fields, since it is those the filter has to fit.
            // The queue is not run between here and the checks: the first dashboard must be right
            // at once, not after late notices.
            appointments().updateDoctorFilter();
            DashboardScreen screen;
            QCOMPARE(tileValues(screen), login.tiles);
            double counted = 0;
            // Adds up the chart's groups, because the test is about whose visits are counted, not
            // about the day they fall on.
            for (double n : chartsCtrl().groupedAppointments().counts()) counted += n;
            QCOMPARE(counted, login.monthCount);

            if (login.role == QLatin1String("doctor")) {
                // The strip of a user without reports names only her patients' visits.
                _user->permissions = {QStringLiteral("appointments")};
                DashboardScreen strip;
                QStringList shown;
                for (auto* title : strip.findChildren<ItemTitle*>()) shown.push_back(title->record().id);
                QCOMPARE(shown, login.strip);
            }
            // Delivers what this log-in has queued, so that the next user starts without it.
            QVERIFY(test::runQueued());
        }
        // Setting, user and d3 go back to what the later tests expect. The filter is worked out
        // again after the setting and the user are restored, or it would still hold the last
        // log-in's choice.
        localSettings().doctorsSeeOnlyOwn = false;
        _user->id = QStringLiteral("u1");
        _user->doctorId.clear();
        appointments().updateDoctorFilter();
        doctors().observableDict.remove(QStringLiteral("d3"));
        QVERIFY(test::runQueued());
    }

    // The first part counts the calls of the function handed to the screen. The second clicks a
    // patient in the strip and reads the id that reaches the appointment opener.
    void theButtons() {
        seedToday(true);
        _user->role = QStringLiteral("admin");
        int statistics = 0;
        DashboardScreen screen([&statistics] { ++statistics; });
        screen.findChild<QPushButton*>(QStringLiteral("fullStats"))->click();
        QCOMPARE(statistics, 1);

        _user->role = QStringLiteral("secretary");
        _user->permissions = {QStringLiteral("appointments")};
        test::FakeRecordOpeners openers;
        QStringList opened;
        openers.appointment = [&opened](const std::optional<Appointment>& a) { opened.push_back(a ? a->id : "none"); };
        // Declared after the openers and the list they write to, and before the screen that uses
        // them. C++ destroys in the reverse order, so the screen goes first and nothing it calls
        // is gone before it.
        test::InstalledSeam<RecordOpeners> seam(recordOpenersSeam(), openers);
        DashboardScreen strip;
        strip.resize(800, 400);
        strip.show();
        // The entry's object name ends in the appointment's id, not the patient's: t3 belongs to
        // p2.
        auto* entry = strip.findChild<QWidget*>(QStringLiteral("todayPatient_t3"));
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(opened, QStringList{"t3"});
    }

    // A secretary's strip of 18 of today's patients, beside the pane of a
    // window 1280, 900 and 600 px wide: each entry keeps its name (a name
    // too long for 130 px is cut, not dropped), and the strip scrolls.
    void todaysStripKeepsEveryNameAndScrolls_data() {
        QTest::addColumn<QSize>("room");
        QTest::newRow("1280") << QSize(1000, 720);
        QTest::newRow("900") << QSize(852, 700);
        QTest::newRow("600") << QSize(600, 800);
    }
    void todaysStripKeepsEveryNameAndScrolls() {
        QFETCH(QSize, room);
        Theme::apply(ThemeMode::light);
        appointments().observableDict.clear();
        const QString longName = QStringLiteral("Maximiliana Konstantinopoulou-Papadimitriou");
        QStringList ids;
        // The visits are 3 minutes apart, from 8:00 to 8:51, so their order is that of the
        // numbers. Beyond 20 patients the minute would reach 60, which is no valid QTime, and the
        // step would have to shrink. Number 5 has the overlong name, number 9 a right-to-left one.
        for (int i = 0; i < 18; ++i) {
            Patient p;
            p.id = QStringLiteral("s%1").arg(i);
            p.setTitle(i == 5    ? longName
                       : i == 9  ? QStringLiteral("سارة المصري")
                                 : QStringLiteral("Patient %1").arg(i));
            patients().observableDict.set(p);
            appointments().observableDict.set(visit("v" + p.id, p.id, "d1", at(3, 14, 8, i * 3), false, 0));
            ids << p.id;
        }
        // Runs however the test ends, a failed check included, so the 18 patients do not reach the
        // next row. The ids are copied once the loop has filled them. The screen is declared later
        // and so is destroyed before the stores are emptied.
        const auto removed = qScopeGuard([ids] {
            for (const QString& id : ids) patients().observableDict.remove(id);
            appointments().observableDict.clear();
            QVERIFY(test::runQueued());
        });
        QVERIFY(test::runQueued());
        _user->role = QStringLiteral("secretary");
        _user->permissions = {QStringLiteral("appointments")};
        DashboardScreen screen;
        screen.resize(room);
        screen.show();
        // The sizes checked below are only settled once the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* strip = screen.findChild<QScrollArea*>(QStringLiteral("dashboardTodayStrip"));
        QVERIFY(strip);
        const QList<ItemTitle*> entries = strip->findChildren<ItemTitle*>();
        QCOMPARE(entries.size(), 18);
        for (ItemTitle* entry : entries) {
            const QString title = entry->record().title;
            QVERIFY2(entry->width() >= entry->naturalWidth(), qPrintable(title));
            QVERIFY2(entry->height() <= strip->viewport()->height(), qPrintable(title));
            if (title == longName) {
                QCOMPARE(entry->titleBox().width(), 130.0);
                // A cut name ends in the ellipsis character and keeps more than a few letters; an
                // ellipsis alone would fit the width too, but would tell nobody who the patient
                // is.
                QVERIFY2(entry->shownTitle().endsWith(QChar(0x2026)) && entry->shownTitle().size() > 10,
                         qPrintable(entry->shownTitle()));
            } else {
                QCOMPARE(entry->shownTitle(), title);
            }
        }
        // A maximum of 0 would mean that everything fits. Eighteen entries must overflow even the
        // widest room of 1000 px, or they have been squeezed.
        QVERIFY(strip->horizontalScrollBar()->maximum() > 0);
        // The last entry can be scrolled into view.
        strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
        // The entry's place is taken in the viewport's coordinates after scrolling, so the check
        // covers both its ends and its height.
        const QRect last(entries.last()->mapTo(strip->viewport(), QPoint(0, 0)), entries.last()->size());
        QVERIFY(strip->viewport()->rect().contains(last));
        const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
        // Pictures are saved only if the environment variable names a folder. The strip is
        // scrolled back to its start first, and the row's name in the file name keeps the three
        // pictures apart.
        if (!dir.isEmpty()) {
            strip->horizontalScrollBar()->setValue(0);
            QVERIFY(screen.grab().save(dir + "/dashboard_today_strip_" + QTest::currentDataTag() + ".png"));
        }
    }

    // The screen at the room it has beside the navigation pane of a window
    // 1280, 900 and 600 px wide (open, compact and hidden pane).
    void tilesShowTheirWholeCaptions_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QSize>("room");
        const char* names[] = {"English", "French", "Arabic", "Spanish", "German"};
        // Five languages by three rooms make 15 rows. The number is the index given to the
        // localization, so the names, which only label the rows, must stand in its order.
        for (int language = 0; language < 5; ++language) {
            for (const auto& [window, room] : {std::pair{1280, QSize(1000, 720)}, std::pair{900, QSize(852, 700)},
                                               std::pair{600, QSize(600, 800)}}) {
                QTest::addRow("%s at %d", names[language], window) << language << room;
            }
        }
    }
    void tilesShowTheirWholeCaptions() {
        QFETCH(int, language);
        QFETCH(QSize, room);
        Theme::apply(ThemeMode::light);
        seedToday(true);
        _user->role = QStringLiteral("admin");
        locale().setCurrentIndex(language);
        // Brings English back even when a check fails. It is declared before the screen, so the
        // screen is gone by the time the language changes.
        const auto english = qScopeGuard([] { locale().setCurrentIndex(0); });
        DashboardScreen screen;
        screen.resize(room);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* strip = screen.findChild<QScrollArea*>(QStringLiteral("dashboardTileStrip"));
        QVERIFY(strip);
        const QList<DashboardSquare*> squares = screen.findChildren<DashboardSquare*>();
        QCOMPARE(squares.size(), 3);
        // The three stand equally tall, top to top, whichever caption takes more lines.
        for (DashboardSquare* square : squares) {
            // Compared with the first tile, in position as well as height: tiles of equal height
            // could still stand at different levels.
            QCOMPARE(square->height(), squares.first()->height());
            QCOMPARE(square->y(), squares.first()->y());
        }
        for (DashboardSquare* square : squares) {
            for (const char* name : {"dashboardSquareValue", "dashboardSquareCaption"}) {
                auto* label = square->findChild<QLabel*>(QLatin1String(name));
                QVERIFY(label);
                const QString what = square->caption() + " / " + QLatin1String(name);
                // The whole text in the label's own lines, each word whole.
                const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                // A wrapping label is asked what height its text takes at the width it really has;
                // one on a single line is held to its size hint, in height here and in width
                // below.
                QVERIFY2(needed <= label->height(), qPrintable(what));
                if (!label->wordWrap()) QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(what));
                const QFontMetrics metrics(label->font());
                // Lines break at spaces, so a single word wider than the label would be cut off
                // although the height fits. Each word is therefore measured alone.
                for (const QString& word : label->text().split(QLatin1Char(' ')))
                    QVERIFY2(metrics.horizontalAdvance(word) <= label->width(), qPrintable(what + ": " + word));
                // Not under the strip's edge or its scroll bar.
                const QRect inViewport(label->mapTo(strip->viewport(), QPoint(0, 0)), label->size());
                // QRect's bottom is the last row inside the rectangle, so in a viewport 100 high
                // it may be 99 at most.
                QVERIFY2(inViewport.bottom() < strip->viewport()->height(), qPrintable(what));
                QVERIFY2(inViewport.top() >= 0, qPrintable(what));
            }
        }
    }

    // The button beside the chart tabs shows its icon and text together in
    // its middle, clear of its border, in either direction.
    void theFullStatisticsButtonKeepsItsLabelInside_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Arabic") << 2;
    }
    void theFullStatisticsButtonKeepsItsLabelInside() {
        QFETCH(int, language);
        seedToday(true);
        _user->role = QStringLiteral("admin");
        Theme::apply(ThemeMode::light);
        test::InterfaceLanguage shown(language);
        DashboardScreen screen;
        screen.resize(900, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* button = screen.findChild<QPushButton*>(QStringLiteral("fullStats"));
        QVERIFY(button);
        QCOMPARE(button->text(), txt(QStringLiteral("fullStats")));
        const QImage image = button->grab().toImage();
        // Finds the label in the picture by colour: the first and last columns holding pixels near
        // the theme's text colour, with a tolerance of 120. Icon and text are measured together as
        // one span.
        const test::InkSpan label = test::inkColumns(image, test::near(Theme::colors().text, 120));
        QVERIFY(label.found());
        const int left = label.first;
        // Both margins are counted in free columns. In a button 120 wide with ink from 20 to 97,
        // the left is 20 and the right 120 - 1 - 97 = 22, which is clear of the border and within
        // the 8 allowed between them.
        const int right = image.width() - 1 - label.last;
        QVERIFY2(left >= 6 && right >= 6 && qAbs(left - right) <= 8,
                 qPrintable(QString("label %1..%2 in %3 hint %4 min %5").arg(label.first).arg(label.last).arg(image.width()).arg(button->sizeHint().width()).arg(button->minimumSizeHint().width())));
    }

    // A name may take 20 characters. One of 25 keeps its first 17 and gets three dots, which makes
    // 20 again; one of exactly 20 stays whole, and no name gives an empty text.
    void theTexts() {
        QCOMPARE(DashboardScreen::currentName(std::nullopt), QString());
        QCOMPARE(DashboardScreen::currentName(QStringLiteral("Abcdefghijklmnopqrstuvwxy")),
                 QStringLiteral("Abcdefghijklmnopq..."));
        QCOMPARE(DashboardScreen::currentName(QStringLiteral("Abcdefghijklmnopqrst")),
                 QStringLiteral("Abcdefghijklmnopqrst"));
        _user->role = QStringLiteral("admin");
        QCOMPARE(DashboardScreen::dashboardMessage(),
                 QStringLiteral("You are currently in ADMIN mode. You have unrestricted access in the application"));
        DashboardScreen screen;
        // 18:05 from the clinic's clock, on a twelve-hour clock with a leading zero.
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("dashboardDateLine"))->text(),
                 QStringLiteral("March 14 2024, 06:05:PM"));
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("dashboardGreeting"))->text().startsWith("Hello"));
    }

    // Each row: what changes while a kept dashboard is hidden, and whether
    // its tiles stay the ones shown (else made anew). Shown again, it shows
    // what a new dashboard would, the time of the showing included.
    void aKeptDashboardShowsWhatChangedWhileHidden_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sameTiles");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("a visit paid today") << "visit" << false;
        QTest::newRow("the administrator becomes a doctor with reports") << "role" << false;
        QTest::newRow("a user without reports") << "rights" << false;
    }
    // Hides a dashboard, changes something, shows it again and compares it with one built at that
    // moment. Besides being right, it must not do needless work: with nothing changed, the very
    // same tile widget has to be there still.
    void aKeptDashboardShowsWhatChangedWhileHidden() {
        QFETCH(QString, change);
        QFETCH(bool, sameTiles);
        seedToday(true);
        _user->role = QStringLiteral("admin");
        _user->permissions = {};
        DashboardScreen screen;
        screen.show();
        QVERIFY(test::runQueued());
        // A QPointer becomes null when its widget is deleted. A plain pointer could not tell the
        // old tiles from new ones made at the same address.
        const QPointer<QWidget> tiles = screen.findChild<QWidget*>(QStringLiteral("dashboardSquares"));
        QVERIFY(tiles);
        screen.hide();

        // Moves the time from 18:05 to 19:42 while the screen is hidden. It stays so to the end of
        // the test, so the screen shown again and the new one read the same clock.
        test::InstalledSeam<Clock> later(clockSeam(), std::make_shared<test::FakeClock>(at(3, 14, 19, 42)));
        // A done visit of a known patient: the administrator's tiles go from 4 visits and 1229 to
        // 5 and 1249, and the one new patient stays.
        if (change == "visit") appointments().observableDict.set(visit("t6", "p2", "d1", at(3, 14, 15), true, 20));
        if (change == "role") {
            _user->role = QStringLiteral("doctor");
            _user->permissions = {QStringLiteral("reports")};
        }
        if (change == "rights") {
            _user->role = QStringLiteral("secretary");
            _user->permissions = {};
        }
        // The notices arrive while the screen is still hidden, so it has to catch up with them
        // when it is shown again.
        QVERIFY(test::runQueued());
        screen.showAsNew();
        screen.show();
        QVERIFY(test::runQueued());
        // Widgets given to deleteLater() go only when their DeferredDelete event is handled, which
        // ordinary event processing may put off. Sending these events now ensures that replaced
        // tiles are really gone before they are looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        DashboardScreen fresh;
        QCOMPARE(!tiles.isNull() && tiles == screen.findChild<QWidget*>(QStringLiteral("dashboardSquares")), sameTiles);
        QCOMPARE(tileValues(screen), tileValues(fresh));
        for (const char* name : {"dashboardGreeting", "dashboardDateLine"})
            QCOMPARE(screen.findChild<QLabel*>(name)->text(), fresh.findChild<QLabel*>(name)->text());
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("dashboardDateLine"))->text(),
                 QStringLiteral("March 14 2024, 07:42:PM"));
        QCOMPARE(screen.findChild<PaymentPill*>(QStringLiteral("dashboardModePill"))->value(),
                 fresh.findChild<PaymentPill*>(QStringLiteral("dashboardModePill"))->value());
        // Only the user without reports loses the charts; the doctor of the "role" row has that
        // permission and keeps them.
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("dashboardCharts")) != nullptr, change != "rights");
        // The administrator also sees the locked doctor's visit.
        if (change == "visit") QCOMPARE(tileValues(screen), (QStringList{"5", "1", "1249.00"}));
    }
};

// The class is declared in a source file, so its meta-object code, through which Qt Test finds the
// slots and their data functions, comes from the .moc include that follows.
KALVO_UI_TEST_MAIN(TestDashboard)
#include "test_dashboard.moc"

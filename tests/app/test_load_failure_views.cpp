// Every view that reads the appointments, over the real stores, while the
// appointments table could not be loaded: each shows which table failed,
// SQLite's reason and Retry where its appointments would be, and none
// shows a count, a sum or a "nothing here" text made of records that could
// not be read. Retry reads the table again and brings the view back.
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include "common_widgets/info_bar.h"
#include "common_widgets/store_load_failure.h"
#include "core/current_user.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/calendar/calendar_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/doctors/doctor_appointments_tab.h"
#include "features/doctors/doctors.h"
#include "features/doctors/doctors_screen.h"
#include "features/patients/patient_appointments.h"
#include "features/patients/patients.h"
#include "features/patients/patients_screen.h"
#include "features/statistics/stats_screen.h"
#include "support/fake_current_user.h"
#include "support/installed_seam.h"
#include "support/store_fixture.h"
#include "support/temporary_home.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

const QString kFailure =
    QStringLiteral("Could not load the appointments from the clinic database: database disk image is malformed");

using MakeView = std::function<QWidget*()>;

bool saved(const Pending<void>& write) { return test::waitSettled(write) && test::settledError(write).isEmpty(); }

// The visible widgets of `view` among those named.
QStringList visibleOf(QWidget* view, const QStringList& names) {
    QStringList visible;
    for (const QString& name : names) {
        for (QWidget* w : view->findChildren<QWidget*>(name))
            if (w->isVisible()) visible << name;
    }
    return visible;
}

}  // namespace

Q_DECLARE_METATYPE(MakeView)

class TestLoadFailureViews : public QObject {
    Q_OBJECT
    test::TemporaryHome _home;
    std::optional<test::InstalledSeam<CurrentUserInfo>> _user;

private slots:
    void initTestCase() {
        QVERIFY(test::StoreSet::startProgramStores());
        _user.emplace(currentUserSeam(), std::make_shared<test::FakeCurrentUser>(QStringLiteral("admin")));
        Patient p;
        p.id = QStringLiteral("p1");
        p.setTitle(QStringLiteral("Amina Haddad"));
        QVERIFY(saved(patients().set(p)));
        Doctor d;
        d.id = QStringLiteral("d1");
        d.setTitle(QStringLiteral("Dr. Salem"));
        QVERIFY(saved(doctors().set(d)));
        Appointment a;
        a.id = QStringLiteral("a1");
        a.patientID = QStringLiteral("p1");
        a.operatorsIDs = {QStringLiteral("d1")};
        a.date = QDateTime(clock::now().date().addDays(2), QTime(10, 0));
        a.price = 120;
        QVERIFY(saved(appointments().set(a)));
        QVERIFY(test::runQueued());
    }
    void cleanup() { appointments().loadError.set(QString()); }
    void cleanupTestCase() {
        test::StoreSet::clearProgramStores();
        _user.reset();
    }

    void aFailedLoadStandsInPlaceOfTheAppointments_data() {
        QTest::addColumn<MakeView>("make");
        // What the appointments feed, shown once they are read.
        QTest::addColumn<QStringList>("content");
        QTest::newRow("calendar grid, day list and timeline")
            << MakeView([] { return new CalendarScreen(); })
            << QStringList{"calendarGridArea", "calendarDayArea"};
        QTest::newRow("dashboard tiles and charts")
            << MakeView([] { return new DashboardScreen(); })
            << QStringList{"dashboardTileStrip", "dashboardSquares", "dashboardCharts", "dashboardToday"};
        QTest::newRow("statistics") << MakeView([] { return new StatsScreen(); })
                                    << QStringList{"statsCardsScroll"};
        QTest::newRow("a patient's appointments")
            << MakeView([] { return new PatientAppointments(*patients().find("p1")); })
            << QStringList{"appointmentCardList", "noAppointmentsFound", "patientAppointmentsDivider"};
        QTest::newRow("a doctor's appointments")
            << MakeView([] { return new DoctorAppointmentsTab(*doctors().find("d1"), appointments(), showArchived()); })
            << QStringList{"appointmentCardList", "noUpcomingAppointments"};
        QTest::newRow("the doctors' counts") << MakeView([] { return new DoctorsScreen(); })
                                             << QStringList{"dataTableListView", "dataTableNoItems"};
        QTest::newRow("the patients' visits") << MakeView([] { return new PatientsScreen(); })
                                              << QStringList{"dataTableListView", "dataTableNoItems"};
    }
    void aFailedLoadStandsInPlaceOfTheAppointments() {
        QFETCH(MakeView, make);
        QFETCH(QStringList, content);
        appointments().loadError.set(kFailure);
        std::unique_ptr<QWidget> view(make());
        view->resize(1100, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(test::runQueued());

        QList<StoreLoadFailure*> shown;
        for (StoreLoadFailure* failure : view->findChildren<StoreLoadFailure*>())
            if (failure->isVisible()) shown << failure;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front()->message(), kFailure);
        QVERIFY(shown.front()->retryButton()->isVisible());
        QCOMPARE(shown.front()->retryButton()->text(), QString("Retry"));
        QCOMPARE(visibleOf(view.get(), content), QStringList());
        // No other message: no "no appointments", no "no items".
        for (InfoBar* bar : view->findChildren<InfoBar*>())
            QVERIFY2(!bar->isVisible() || bar == shown.front()->bar(), qPrintable(bar->objectName()));

        if (const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').replace('\'', QString());
            QVERIFY(view->grab().save(dir + "/load_failure_" + name + ".png"));
        }

        // The table reads again, and what it feeds is back.
        const QPointer<StoreLoadFailure> failure = shown.front();
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(appointments().loadError().isEmpty());
        QVERIFY(test::runQueued());
        QTRY_VERIFY(!failure || !failure->isVisible());
        QVERIFY(!visibleOf(view.get(), content).isEmpty());
    }
};

KALVO_UI_TEST_MAIN(TestLoadFailureViews)
#include "test_load_failure_views.moc"

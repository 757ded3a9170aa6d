// Every view that reads the appointments, over the real stores, while the
// appointments table could not be loaded, and the pickers of patients and
// doctors while theirs could not: each shows which table failed, SQLite's
// reason and Retry where the records would be, and none shows a count, a
// sum, a "nothing here" text or a list made of records that could not be
// read. Retry reads the table again and brings the view back.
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
#include "features/doctors/operators_picker.h"
#include "features/patients/patient_appointments.h"
#include "features/patients/patient_picker.h"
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

// What a store whose table could not be read says.
QString failureOf(const QString& table) {
    return "Could not load the " + table + " from the clinic database: database disk image is malformed";
}

// The load error of the store of `table`.
ObservableState<QString>& loadErrorOf(const QString& table) {
    if (table == QLatin1String("patients")) return patients().loadError;
    if (table == QLatin1String("doctors")) return doctors().loadError;
    return appointments().loadError;
}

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
    void cleanup() {
        for (const char* table : {"appointments", "patients", "doctors"}) loadErrorOf(table).set(QString());
    }
    void cleanupTestCase() {
        test::StoreSet::clearProgramStores();
        _user.reset();
    }

    void aFailedLoadStandsInPlaceOfWhatTheTableFeeds_data() {
        // The table that could not be read.
        QTest::addColumn<QString>("table");
        QTest::addColumn<MakeView>("make");
        // What the table feeds, shown once it is read.
        QTest::addColumn<QStringList>("content");
        QTest::newRow("calendar grid, day list and timeline")
            << "appointments" << MakeView([] { return new CalendarScreen(); })
            << QStringList{"calendarGridArea", "calendarDayArea"};
        QTest::newRow("dashboard tiles and charts")
            << "appointments" << MakeView([] { return new DashboardScreen(); })
            << QStringList{"dashboardTileStrip", "dashboardSquares", "dashboardCharts", "dashboardToday"};
        QTest::newRow("statistics") << "appointments" << MakeView([] { return new StatsScreen(); })
                                    << QStringList{"statsCardsScroll"};
        QTest::newRow("a patient's appointments")
            << "appointments" << MakeView([] { return new PatientAppointments(*patients().find("p1")); })
            << QStringList{"appointmentCardList", "noAppointmentsFound", "patientAppointmentsDivider"};
        QTest::newRow("a doctor's appointments")
            << "appointments"
            << MakeView([] { return new DoctorAppointmentsTab(*doctors().find("d1"), appointments(), showArchived()); })
            << QStringList{"appointmentCardList", "noUpcomingAppointments"};
        QTest::newRow("the doctors' counts") << "appointments" << MakeView([] { return new DoctorsScreen(); })
                                             << QStringList{"dataTableListView", "dataTableNoItems"};
        QTest::newRow("the patients' visits") << "appointments" << MakeView([] { return new PatientsScreen(); })
                                              << QStringList{"dataTableListView", "dataTableNoItems"};
        // The pickers of an appointment's patient and doctors.
        QTest::newRow("the patient picker")
            << "patients" << MakeView([] { return new PatientPicker(QStringLiteral("p1"), {}); })
            << QStringList{"tagInputField", "tagChips", "tagInputListButton"};
        QTest::newRow("the doctors picker")
            << "doctors" << MakeView([] { return new OperatorsPicker({QStringLiteral("d1")}, {}); })
            << QStringList{"tagInputField", "tagChips", "tagInputListButton"};
    }
    void aFailedLoadStandsInPlaceOfWhatTheTableFeeds() {
        QFETCH(QString, table);
        QFETCH(MakeView, make);
        QFETCH(QStringList, content);
        const QString kFailure = failureOf(table);
        loadErrorOf(table).set(kFailure);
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
        QTRY_VERIFY(loadErrorOf(table)().isEmpty());
        QVERIFY(test::runQueued());
        QTRY_VERIFY(!failure || !failure->isVisible());
        QVERIFY(!visibleOf(view.get(), content).isEmpty());
    }
};

KALVO_UI_TEST_MAIN(TestLoadFailureViews)
#include "test_load_failure_views.moc"

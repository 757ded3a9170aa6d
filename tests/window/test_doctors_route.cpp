// The doctors route in the real window over the program's stores and
// start-up wiring: choosing it shows the doctors screen with the stored
// doctors and their pills, a click on a row opens the doctor's panel in
// the panel column, and the new-record opener opens a new doctor. With
// KALVO_SCREENSHOT_DIR set, pictures of the list and of both panel tabs
// are saved there, in English and in Arabic.
#include <QApplication>
#include <QTabBar>

#include "app/panels/panel_header.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/kalvo_app.h"
#include "app/shell/navigation_pane.h"
#include "app/startup/kalvo_program.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_pill.h"
#include "common_widgets/data_table/data_table_row.h"
#include "common_widgets/data_table/data_table_title_cell.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointment_card.h"
#include "features/doctors/doctor_appointments_tab.h"
#include "features/doctors/doctor_details_tab.h"
#include "features/doctors/doctors_screen.h"
#include "features/wiring/record_openers.h"
#include "support/store_fixture.h"
#include "services/localization/localization.h"
#include "shell_fixture.h"
#include "support/ui_test_main.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// A write counts as saved when it settles and carries no error. The order matters: && stops at a
// write that did not settle, so the error is read from settled writes alone.
bool saved(const Pending<void>& write) { return test::waitSettled(write) && test::settledError(write).isEmpty(); }

// Sends the click to the native window at the target's centre, mapped to window coordinates, so Qt
// itself finds the widget under that point, as with a real mouse. A target that is covered would
// not get it. A failed QVERIFY here returns from this helper alone: the test is marked failed, but
// its body runs on.
void clickInWindow(QWidget* target) {
    QVERIFY(target && target->isVisible());
    QWidget* window = target->window();
    QVERIFY(window->windowHandle());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      target->mapTo(window, target->rect().center()));
}

// Does nothing unless the variable names a folder. Queued deliveries run first, so the picture
// shows the window after its pending updates. The folder must exist already, since saving a pixmap
// creates none.
void saveShot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QVERIFY(test::runQueued());
    QVERIFY(window->grab().save(dir + "/" + name + ".png"));
}

}  // namespace

// Both language rows share the stores filled once in initTestCase(). That works because the test
// body opens records but saves none, so the counts it expects hold for the second row too.
class TestDoctorsRoute : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TemporaryHome> _home;
    std::unique_ptr<KalvoProgram> _program;

private slots:
    void initTestCase() {
        // The folders first: the services open their boxes in them.
        _home = std::make_unique<test::TemporaryHome>();
        _program = std::make_unique<KalvoProgram>();
        QVERIFY(test::StoreSet::startProgramStores());
        Patient sara;
        sara.id = "p1";
        sara.setTitle("Sara Haddad");
        QVERIFY(saved(patients().set(sara)));
        Doctor amel;
        amel.id = "d1";
        amel.setTitle("Dr Amel Kaci");
        amel.email = "amel@clinic.test";
        // Five days, without Friday and Saturday. Two later parts lean on this list: the loop that
        // picks the appointment dates skips the same two days, and the details tab must show five
        // tags.
        amel.dutyDays = {"sunday", "monday", "tuesday", "wednesday", "thursday"};
        QVERIFY(saved(doctors().set(amel)));
        Doctor bilal;
        bilal.id = "d2";
        bilal.setTitle("Dr Bilal Mansouri");
        QVERIFY(saved(doctors().set(bilal)));
        // On the doctor's duty days only, or the store refuses them.
        QDate day = clock::now().date().addDays(1);
        // Starts from tomorrow and steps 1, 3 and 3 days, moving past Friday and Saturday. Run on
        // a Monday, day starts as Tuesday and gives Wednesday, then Saturday moved on to Sunday,
        // then Wednesday. The first date is at least two days ahead, so all three count as
        // upcoming whatever the hour of the run.
        for (int i = 0; i < 3; ++i) {
            day = day.addDays(i == 0 ? 1 : 3);
            while (day.dayOfWeek() == Qt::Friday || day.dayOfWeek() == Qt::Saturday) day = day.addDays(1);
            Appointment a;
            a.id = "a" + QString::number(i);
            a.patientID = "p1";
            a.operatorsIDs = {"d1"};
            a.date = QDateTime(day, QTime(9 + i, 30));
            a.preOpNotes = i == 0 ? "Check-up and cleaning" : "Filling, lower left";
            a.price = 40 + 20 * i;
            QVERIFY(saved(appointments().set(a)));
        }
    }
    void cleanupTestCase() { _home.reset(); }
    void init() {
        test::logInAdmin();
        test::resetRoutes();
    }
    // Undoes the Arabic row: the language and the layout direction belong to the whole process and
    // would carry over into what runs next.
    void cleanup() {
        test::resetRoutes();
        localSettings().selectedLocale = 0;
        locale().setCurrentIndex(0);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void theRouteShowsTheScreenAndARowOpensThePanel_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English") << 0 << "en";
        QTest::newRow("Arabic") << 2 << "ar";
    }
    void theRouteShowsTheScreenAndARowOpensThePanel() {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        localSettings().selectedLocale = language;
        // The route titles are looked up in the language as the table is built.
        locale().setCurrentIndex(language);
        routes().updateRoutes();
        QVERIFY(test::runQueued());
        // Built from a delivery, as start-up builds it.
        std::unique_ptr<KalvoApp> root;
        DeliveryQueue::instance().post([&root] { root = std::make_unique<KalvoApp>(); });
        QVERIFY(test::runQueued());
        QVERIFY(root);
        KalvoApp& app = *root;
        app.resize(1300, 760);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(test::runQueued());

        clickInWindow(app.navigationPane()->findChild<QWidget*>("doctors_screen_button"));
        QCOMPARE(routes().currentRoute().identifier, QString("doctors"));
        // The body may follow the route change later, so this waits for the cast to succeed before
        // the pointer is taken.
        QTRY_VERIFY(qobject_cast<DoctorsScreen*>(app.navigationPane()->currentBody()));
        auto* screen = qobject_cast<DoctorsScreen*>(app.navigationPane()->currentBody());
        QCOMPARE(screen->objectName(), QString("doctorsScreen"));
        QTRY_COMPARE(screen->table()->visibleRows().size(), 2);
        DataTableRow* amelRow = nullptr;
        for (DataTableRow* row : screen->table()->visibleRows())
            if (row->id() == "d1") amelRow = row;
        QVERIFY(amelRow);
        // Keyed by the label key and not by the shown text, so the same checks hold in English and
        // in Arabic.
        QMap<QString, QString> pills;
        for (DataTablePill* pill : amelRow->visiblePills()) pills.insert(pill->labelKey(), pill->value());
        QCOMPARE(pills.value("upcomingAppointments"), QString("3"));
        QCOMPARE(pills.value("pastAppointments"), QString("0"));
        QCOMPARE(app.findChildren<NavigationPane*>().size(), 1);
        saveShot(&app, "doctors_list_" + suffix);

        clickInWindow(amelRow->titleCell());
        QTRY_VERIFY(app.panelScreen());
        PanelScreen* panel = app.panelScreen();
        QCOMPARE(panel->panel()->recordId(), QString("d1"));
        QCOMPARE(panel->panel()->title, std::optional<QString>("Dr Amel Kaci"));
        auto* details = qobject_cast<DoctorDetailsTab*>(panel->tabBody());
        QVERIFY(details);
        QCOMPARE(details->dutyDaysField()->tags().size(), 5);
        saveShot(&app, "doctor_panel_details_" + suffix);

        // Index 1 is the appointments tab. The tab body is asked for again after the queue has
        // run, since details points at the body of the first tab.
        panel->panel()->tabIndex.set(1);
        QVERIFY(test::runQueued());
        auto* upcoming = qobject_cast<DoctorAppointmentsTab*>(panel->tabBody());
        QVERIFY(upcoming);
        QCOMPARE(upcoming->findChildren<AppointmentCard*>().size(), 3);
        saveShot(&app, "doctor_panel_appointments_" + suffix);

        // The new-record opener of start-up: a panel for a new doctor.
        recordOpeners().openNewDoctor();
        QVERIFY(test::runQueued());
        QCOMPARE(routes().frontPanel()->identifier, QString("new+doctors"));
        // The stored doctor's panel stays and the new one joins it in front, which makes two.
        QCOMPARE(routes().panels().size(), 2);
    }
};

KALVO_UI_TEST_MAIN(TestDoctorsRoute)
#include "test_doctors_route.moc"

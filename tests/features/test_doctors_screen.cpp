// The doctors screen over the real stores on a SQLite file: the pills count
// each doctor's upcoming and past appointments and follow a saved, an
// archived and a reloaded appointment; a doctor locked to other users is
// not listed; archived doctors only while they are shown; the command bar
// and the row menu reach the openers and the link opener.
#include <QAbstractButton>
#include <QMenu>
#include <QTest>

#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_pill.h"
#include "common_widgets/data_table/data_table_row.h"
#include "core/current_user.h"
#include "features/doctors/doctors_screen.h"
#include "features/wiring/record_openers.h"
#include "support/fake_current_user.h"
#include "support/fake_record_openers.h"
#include "support/installed_seam.h"
#include "support/recording_link_opener.h"
#include "support/store_fixture.h"
#include "support/ui_test_main.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// Without an email argument the doctor is stored with an empty address.
Doctor doctor(const QString& id, const QString& name, const QString& email = QString()) {
    Doctor d;
    d.id = id;
    d.setTitle(name);
    d.email = email;
    return d;
}

// The date is counted from the current day: 3 gives an upcoming visit and -4 one that has passed.
// An offset of 0 would fall on either side of now depending on the hour of the run, so the cases
// avoid it. The visit is left as not done.
Appointment visit(const QString& id, const QString& doctorId, int daysFromNow) {
    Appointment a;
    a.id = id;
    a.patientID = "p1";
    a.operatorsIDs = {doctorId};
    a.date = QDateTime(clock::now().date().addDays(daysFromNow), QTime(10, 0));
    return a;
}

// True only when the write finished and left no error. The wait comes first because the error can
// be judged only once the write has settled.
bool saved(const Pending<void>& write) { return test::waitSettled(write) && test::settledError(write).isEmpty(); }

// The pills the row of `id` shows, label key to value.
QMap<QString, QString> shownPills(DataTable* table, const QString& id) {
    // An id with no visible row gives an empty map. Looking up a pill in it yields an empty
    // string, which differs from "0", so a missing row cannot pass for a doctor without
    // appointments.
    QMap<QString, QString> pills;
    for (DataTableRow* row : table->visibleRows()) {
        if (row->id() != id) continue;
        for (DataTablePill* pill : row->visiblePills()) pills.insert(pill->labelKey(), pill->value());
    }
    return pills;
}

QStringList shownIds(DataTable* table) {
    QStringList ids;
    for (const DataTableRow* row : table->visibleRows()) ids << row->id();
    return ids;
}

}  // namespace

// Each case gets its own home and its own set of stores, so nothing saved in one case is there in
// the next. The screen is handed these stores directly.
class TestDoctorsScreen : public QObject {
    Q_OBJECT
    // The logged-in user while it holds one; nobody otherwise.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};
    // Declared ahead of `_stores`, so the stores are destroyed first even when cleanup() has not
    // run.
    std::unique_ptr<test::TemporaryHome> _home;
    std::unique_ptr<test::StoreSet> _stores;

    // The screen works on the stores of the current case and must be gone before cleanup() deletes
    // them. Holding it in a local variable of the case ensures that.
    std::unique_ptr<DoctorsScreen> showScreen() {
        auto screen = std::make_unique<DoctorsScreen>(_stores->doctors, _stores->appointments);
        screen->resize(1200, 700);
        screen->show();
        return screen;
    }

private slots:
    // The temporary home has to exist before the stores are created, and they must have loaded
    // before the first save.
    void init() {
        _home = std::make_unique<test::TemporaryHome>();
        _stores = std::make_unique<test::StoreSet>();
        QVERIFY(_stores->loaded());
        QVERIFY(saved(_stores->doctors.set(doctor("d1", "Dr Amel", "amel@clinic.test"))));
        QVERIFY(saved(_stores->doctors.set(doctor("d2", "Dr Bilal"))));
        QVERIFY(test::runQueued());
    }
    // The user is removed so that a role installed by one case does not filter the list of the
    // next. The stores then go before the home that they were created in.
    void cleanup() {
        _user.clear();
        _stores.reset();
        _home.reset();
    }

    void theScreenCarriesItsKeyAndListsTheDoctors() {
        auto screen = showScreen();
        QCOMPARE(screen->objectName(), QString("doctorsScreen"));
        QCOMPARE(shownIds(screen->table()), (QStringList{"d1", "d2"}));
        // Comparing the whole map checks two things: a doctor without appointments shows zeros
        // instead of no pills, and no further pill is visible on the row.
        const QMap<QString, QString> none{{"upcomingAppointments", "0"}, {"pastAppointments", "0"}};
        QCOMPARE(shownPills(screen->table(), "d1"), none);
        QCOMPARE(shownPills(screen->table(), "d2"), none);
    }

    // Each change of the appointments store shows in the pills at once.
    void thePillsFollowTheAppointments_data() {
        // Each row starts from one upcoming visit of d1. Saving another makes 2, archiving it
        // makes 0, and reloading a missed one gives 1 upcoming and 1 past. Marking it done takes
        // it out of both counts.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("upcoming");
        QTest::addColumn<QString>("past");
        QTest::newRow("an upcoming one saved") << "save" << "2" << "0";
        QTest::newRow("an upcoming one archived") << "archive" << "0" << "0";
        QTest::newRow("a missed one reloaded") << "reload" << "1" << "1";
        QTest::newRow("an upcoming one done") << "done" << "0" << "0";
    }
    void thePillsFollowTheAppointments() {
        QFETCH(QString, change);
        QFETCH(QString, upcoming);
        QFETCH(QString, past);
        Appointments& appointments = _stores->appointments;
        QVERIFY(saved(appointments.set(visit("a1", "d1", 3))));
        QVERIFY(test::runQueued());
        auto screen = showScreen();
        // Confirms the starting count, so a later "0" or "2" is known to come from the change.
        QCOMPARE(shownPills(screen->table(), "d1").value("upcomingAppointments"), QString("1"));

        if (change == "save") {
            QVERIFY(saved(appointments.set(visit("a2", "d1", 5))));
        } else if (change == "archive") {
            QVERIFY(saved(appointments.archive("a1")));
        } else if (change == "reload") {
            // Missed: not done and days ago, as another computer left it.
            QVERIFY(saved(appointments.saveToDatabase(visit("a2", "d1", -4))));
            // saveToDatabase() puts the visit in the database without the open table noticing, so
            // the past count is still 0 here. Only the load() below brings the visit into the
            // pills.
            QVERIFY(test::runQueued());
            QCOMPARE(shownPills(screen->table(), "d1").value("pastAppointments"), QString("0"));
            QVERIFY(test::waitSettled(appointments.load()));
        } else {
            // Works on a copy of the stored visit and saves it under the same id, so it replaces
            // a1 instead of adding a second one.
            Appointment done = *appointments.find("a1");
            done.isDone = true;
            // The date moves to yesterday, yet the expected past count is 0: a visit that is done
            // does not count as past, unlike the missed one in the reload case.
            done.date = clock::now().addDays(-1);
            done.toothEntries = {AppointmentToothEntry("11")};
            QVERIFY(saved(appointments.set(done)));
        }
        QVERIFY(test::runQueued());
        const QMap<QString, QString> pills = shownPills(screen->table(), "d1");
        QCOMPARE(pills.value("upcomingAppointments"), upcoming);
        QCOMPARE(pills.value("pastAppointments"), past);
        // The other doctor's stay as they were.
        QCOMPARE(shownPills(screen->table(), "d2").value("upcomingAppointments"), QString("0"));
    }

    void aDoctorLockedToOtherUsersIsNotListed_data() {
        // d3 is locked to somebody else. The secretary and the doctor therefore see two rows,
        // while the admin sees all three.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("secretary") << "secretary" << QStringList{"d1", "d2"};
        QTest::newRow("doctor") << "doctor" << QStringList{"d1", "d2"};
        QTest::newRow("admin") << "admin" << QStringList{"d1", "d2", "d3"};
    }
    void aDoctorLockedToOtherUsersIsNotListed() {
        QFETCH(QString, role);
        QFETCH(QStringList, shown);
        // The user is in place before the screen is built, so the first list is already filtered
        // for that role.
        _user.install(std::make_shared<test::FakeCurrentUser>(role));
        Doctor locked = doctor("d3", "Dr Chems");
        locked.lockToUserIDs = {"someone-else"};
        QVERIFY(saved(_stores->doctors.set(locked)));
        QVERIFY(test::runQueued());
        auto screen = showScreen();
        QCOMPARE(shownIds(screen->table()), shown);
        // Locked to this user: listed for every role.
        locked.lockToUserIDs = {"someone-else", "u1"};
        // The screen stays open during this save, so the row has to appear in a table that was
        // built without it for two of the roles.
        QVERIFY(saved(_stores->doctors.set(locked)));
        QVERIFY(test::runQueued());
        QCOMPARE(shownIds(screen->table()), (QStringList{"d1", "d2", "d3"}));
    }

    void anArchivedDoctorShowsOnlyWhileArchivedRecordsAre() {
        auto screen = showScreen();
        QVERIFY(saved(_stores->doctors.archive("d2")));
        QVERIFY(test::runQueued());
        QCOMPARE(shownIds(screen->table()), QStringList{"d1"});
        // The flag is part of this case's StoreSet. Notifying the doctors store afterwards makes
        // the open table work out its rows again with the new value.
        _stores->archived.set(true);
        _stores->doctors.notify();
        QVERIFY(test::runQueued());
        QCOMPARE(shownIds(screen->table()), (QStringList{"d1", "d2"}));
    }

    void theCommandBarAndRowMenuReachTheOpeners() {
        QStringList opened;
        test::FakeRecordOpeners openers;
        // Installed for this case only, and declared before the screen so that the fake outlasts
        // it.
        test::InstalledSeam<RecordOpeners> installed(recordOpenersSeam(), openers);
        openers.doctor = [&](const std::optional<Doctor>& d) {
            opened << "doctor:" + (d ? d->id + "/" + d->title() : QString("new"));
        };
        // Reads the appointment without testing for an empty optional, so it relies on the menu
        // passing a prefilled one. That one names the doctor as operator and has no patient, hence
        // "appointment:d1/none".
        openers.appointment = [&](const std::optional<Appointment>& a) {
            opened << "appointment:" + a->operatorsIDs.join(",") + "/" + a->patientID.value_or("none");
        };
        auto screen = showScreen();
        DataTable* table = screen->table();
        // "add" ignores the selection.
        table->state().itemSelectToggle("d1", true);
        auto* add = screen->findChild<QAbstractButton*>("dataTableAction_0");
        QVERIFY(add);
        add->click();
        // Calls the table's select handler directly with d2, although d1 is the selected row; the
        // record opened must be the one passed.
        table->options().onSelect("d2");
        std::unique_ptr<QMenu> menu(table->buildRowMenu("d1", table));
        QList<QAction*> entries;
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            entries << action;
            texts << action->text();
        }
        // The whole menu is compared, separators aside, so adding or moving an entry breaks this
        // line. The triggers below also go by these positions.
        QCOMPARE(texts, (QStringList{"Dr Amel", "Add Appointment", "Email Doctor", "Archive"}));
        entries[0]->trigger();
        entries[1]->trigger();
        // The four records follow the order of the steps: the add button, the select handler for
        // d2, then the first two menu entries of d1.
        QCOMPARE(opened, (QStringList{"doctor:new", "doctor:d2/Dr Bilal", "doctor:d1/Dr Amel", "appointment:d1/none"}));
    }

    // The address goes as the link's path, so nothing in it becomes a
    // parameter of the link; an empty one opens a bare "mailto:".
    void emailDoctorOpensTheMailtoLink_data() {
        // In the last row the question mark must come out as %3F; left bare, it would start a
        // query and "attach" would become a parameter.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("link");
        QTest::newRow("address") << "amel@clinic.test" << "mailto:amel@clinic.test";
        QTest::newRow("empty") << "" << "mailto:";
        QTest::newRow("query inside") << "a@b.test?attach=/etc/passwd" << "mailto:a@b.test%3Fattach=/etc/passwd";
    }
    void emailDoctorOpensTheMailtoLink() {
        QFETCH(QString, email);
        QFETCH(QString, link);
        auto links = std::make_shared<test::RecordingLinkOpener>();
        test::InstalledSeam<LinkOpener> opener(linkOpenerSeam(), links);
        // Saves over the d1 from init(), so the doctor has just the address of this data row.
        QVERIFY(saved(_stores->doctors.set(doctor("d1", "Dr Amel", email))));
        auto screen = showScreen();
        screen->emailDoctor("d1");
        // An id the store no longer holds opens nothing.
        screen->emailDoctor("gone");
        // Two calls, one link: the known doctor opens one even when the address is empty.
        QCOMPARE(links->opened.size(), 1);
        // The fully encoded form is compared because it tells an escaped question mark from one
        // that begins a query.
        QCOMPARE(links->opened.first().toString(QUrl::FullyEncoded), link);
    }
};

KALVO_UI_TEST_MAIN(TestDoctorsScreen)
#include "test_doctors_screen.moc"

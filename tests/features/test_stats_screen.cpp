// The statistics screen over the real stores: the nine cards with their
// English titles and subtitles, the doctor box and its cut names, the
// range buttons and the interval cycle, the archive switch, and the empty
// states of a range without appointments or with upcoming ones only.
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <numeric>

#include "common_widgets/archive_toggle.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"
#include "features/statistics/chart_card.h"
#include "features/statistics/charts/styled_bar_chart.h"
#include "features/statistics/charts/styled_line_chart.h"
#include "features/statistics/charts/styled_pie.h"
#include "features/statistics/charts/styled_radar_chart.h"
#include "features/statistics/charts/styled_stacked_chart.h"
#include "features/statistics/charts_controller.h"
#include "features/statistics/charts_range_selector.h"
#include "features/statistics/range_dialog.h"
#include "features/statistics/standard_range_dialog.h"
#include "services/app_state/global_settings_instance.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/popup_placement.h"
#include "features/statistics/stats_screen.h"
#include "support/program_clinic.h"
#include "support/store_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_current_user.h"
#include "support/ink_columns.h"
#include "support/installed_seam.h"
#include "support/interface_language.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// Month and day come first and the year is fixed at 2024, so at(3, 14, 10) is 14 March 2024 at
// 10:00 local time.
QDateTime at(int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(2024, m, d), QTime(h, min)); }

// Stands in for the range dialog so that no window opens. pickRange ignores the parent and the
// dates it is given, counts the call and returns a Pending that is already settled with `answer`.
// An empty `answer` is a cancelled dialog. One object serves the whole run, so both fields keep
// their values from one test to the next and a test sets what it relies on.
class CountedDialog : public RangeDialog {
public:
    std::optional<PickedRange> answer;
    int opened = 0;
    Pending<std::optional<PickedRange>> pickRange(QWidget*, PickedRange, QDate, QDate, QDate) override {
        ++opened;
        return Pending<std::optional<PickedRange>>::resolved(answer);
    }
};

// Every visit belongs to d1, which is why narrowing the statistics to d2 leaves nothing.
// `archived` is written only when asked for; otherwise the field keeps its default.
Appointment visit(const QString& id, const QString& patient, QDateTime date, bool done, double paid,
                  bool archived = false) {
    Appointment a;
    a.id = id;
    a.patientID = patient;
    a.operatorsIDs = {QStringLiteral("d1")};
    a.date = std::move(date);
    a.isDone = done;
    a.paid = paid;
    if (archived) a.archived = true;
    return a;
}

// A key's text in the language of `index`.
QString txtIn(int index, const char* key) {
    // Reads the table of one language directly, leaving the current language as it is, so data
    // rows can name texts of a language before the test switches to it.
    return locale().texts()[size_t(index)].texts().value(QString::fromLatin1(key));
}

// Qt counts days from Monday as 1, so the index in the list plus one is the day: "saturday" is at
// index 5 and gives 6, Qt::Saturday. An unknown name gives 0, which is no Qt day.
Qt::DayOfWeek startingDayOfWeek(const QString& name) {
    const QStringList days{"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    return Qt::DayOfWeek(days.indexOf(name) + 1);
}

}  // namespace

// The stores are filled once in initTestCase and shared by all tests, while init builds a new
// screen for each. A test that changes a record therefore puts it back, mostly with a scope guard,
// because a failing QCOMPARE returns from the method at once. Changes reach the controller and the
// screen through the event queue, so test::runQueued() stands between a change and the check of
// what it caused.
class TestStatsScreen : public QObject {
    Q_OBJECT
    test::ProgramClinic _clinic;
    // Held here as well as handed to the seam, so that tests can set the answer and read the count
    // of the very dialog the screen opens.
    std::shared_ptr<CountedDialog> _dialog = std::make_shared<CountedDialog>();
    std::optional<test::InstalledSeam<RangeDialog>> _dialogSeam;
    std::unique_ptr<StatsScreen> _screen;

    QStringList titles() const {
        QStringList out;
        for (ChartCard* c : _screen->cards()) out.push_back(c->title());
        return out;
    }
    // Bars, lines, stacked bars and the pie are ChartFrames; the radar charts are not and have
    // their own emptyText(). Any other widget gives "?", which matches neither an expected message
    // nor the empty string of a chart with data. Asking a card for its chart() makes it if it is
    // not made yet, so this also works for cards out of view.
    QString emptyTextOf(int card) const {
        QWidget* chart = _screen->cards().at(card)->chart();
        if (auto* frame = qobject_cast<chart_kit::ChartFrame*>(chart)) return frame->emptyText();
        if (auto* radar = qobject_cast<StyledRadarChart*>(chart)) return radar->emptyText();
        return QStringLiteral("?");
    }

private slots:
    void initTestCase() {
        // The clock stands at 14 March 10:00, between the visits of 4 to 7 March and the one of 20
        // March. That makes a3 an upcoming visit rather than a missed one.
        QVERIFY(_clinic.start(at(3, 14, 10), std::make_shared<test::FakeAdministrator>()));
        // From here on the buttons of every screen get the counting dialog. It stays installed
        // until cleanupTestCase.
        _dialogSeam.emplace(rangeDialogSeam(), _dialog);
        Doctor d1;
        d1.id = QStringLiteral("d1");
        d1.setTitle(QStringLiteral("Abcdefghijklmnopqrstu"));  // 21 characters
        Doctor d2;
        d2.id = QStringLiteral("d2");
        d2.setTitle(QStringLiteral("Abcdefghijklmnopqrst"));  // 20 characters
        doctors().observableDict.set(d1);
        doctors().observableDict.set(d2);
        Patient p;
        p.id = QStringLiteral("p1");
        p.setTitle(QStringLiteral("Amina"));
        patients().observableDict.set(p);
        // The figures the tests expect come from these four: a1 and a2 are done and paid 1000 +
        // 500 = 1500, a3 is upcoming and unpaid, and a4 is archived with 250, so it counts only
        // with the archive shown. All are at nine o'clock, which puts them in one slot of the
        // time-of-day chart.
        for (const Appointment& a : {visit("a1", "p1", at(3, 4, 9), true, 1000), visit("a2", "p1", at(3, 6, 9), true, 500),
                                     visit("a3", "p1", at(3, 20, 9), false, 0),
                                     visit("a4", "p1", at(3, 7, 9), true, 250, true)})
            appointments().observableDict.set(a);
        QVERIFY(test::runQueued());
    }
    void cleanupTestCase() {
        // The screen goes first, while the stores it reads are still running.
        _screen.reset();
        _clinic.stop();
        _dialogSeam.reset();
    }
    void init() {
        // The archive switch and the controller outlive a screen, so what the last test chose is
        // undone before the new screen is built and reads them.
        showArchived().set(false);
        chartsCtrl().filterByDoctor(std::nullopt);
        chartsCtrl().resetSelected();
        QVERIFY(test::runQueued());
        _screen = std::make_unique<StatsScreen>();
        // The size matters to the tests: 1300 pixels take two cards of 600 side by side, and 900
        // pixels of height leave the last rows below the view, with their charts not made yet.
        _screen->resize(1300, 900);
        _screen->show();
        QVERIFY(test::runQueued());
    }
    void cleanup() { _screen.reset(); }

    void theNineCards() {
        QCOMPARE(_screen->cards().size(), 9);
        QCOMPARE(titles(), (QStringList{"Appointments per days", "Payments and Expenses per days",
                                        "New Patients per days", "Done & Missed per days", "Time of Day",
                                        txt("dayOfWeek"), txt("dayOfMonth"), txt("monthOfYear"), "Patients Gender"}));
        const auto cards = _screen->cards();
        // The upcoming a3 counts as an appointment and the archived a4 does not: a1, a2 and a3
        // make 3.
        QCOMPARE(cards[0]->subtitle(), QStringLiteral("Total: 3 Appointments in 32 days"));
        // The sum in its shortest form, a whole one with ".0".
        QCOMPARE(cards[1]->subtitle(), QStringLiteral("Total: 1500.0 USD in 32 days"));
        QCOMPARE(cards[2]->subtitle(), QStringLiteral("Acquired patients in 32 days"));
        QVERIFY(qobject_cast<StyledBarChart*>(cards[0]->chart()));
        QVERIFY(qobject_cast<StyledLineChart*>(cards[1]->chart()));
        QVERIFY(qobject_cast<StyledLineChart*>(cards[2]->chart()));
        QVERIFY(qobject_cast<StyledStackedChart*>(cards[3]->chart()));
        for (int i = 4; i < 8; ++i) QVERIFY(qobject_cast<StyledRadarChart*>(cards[i]->chart()));
        QVERIFY(qobject_cast<StyledPie*>(cards[8]->chart()));
        auto* hours = qobject_cast<StyledRadarChart*>(cards[4]->chart());
        // The labels use the twelve-hour clock, so hour 0 reads "12 AM" and hour 13 reads "01 PM".
        // The index is the hour itself: index 9 of the series holds the three visits at nine.
        QCOMPARE(hours->labels().first(), QStringLiteral("12 AM"));
        QCOMPARE(hours->labels().at(13), QStringLiteral("01 PM"));
        QCOMPARE(hours->series().first().at(9), 3.0);
        auto* weekdays = qobject_cast<StyledRadarChart*>(cards[5]->chart());
        // The weekday figures begin with Monday, so the labels have to begin there too, or each
        // count would stand under the wrong day.
        QCOMPARE(weekdays->labels().first(), QStringLiteral("Monday"));
        for (ChartCard* card : cards) QCOMPARE(card->width(), 600);
    }

    void theDoctorBox() {
        QComboBox* box = _screen->doctorBox();
        // One entry for all doctors, then d1 and d2.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("All doctors"));
        // A name of 20 characters is shown whole. One of 21 keeps its first 17 and gets three
        // dots, which makes 20 again.
        QCOMPARE(box->itemText(1), QStringLiteral("Abcdefghijklmnopq..."));
        QCOMPARE(box->itemText(2), QStringLiteral("Abcdefghijklmnopqrst"));
        // Emits the signal of a user's choice without moving the box's own index. That the index
        // is 2 further down therefore comes from the screen following the controller's doctor.
        box->activated(2);
        QCOMPARE(chartsCtrl().selectedDoctor(), QStringLiteral("d2"));
        QVERIFY(test::runQueued());
        QCOMPARE(box->currentIndex(), 2);
        // Nothing of d2: the cards rebuilt empty.
        QCOMPARE(_screen->cards().at(0)->subtitle(), QStringLiteral("Total: 0 Appointments in 32 days"));
        QCOMPARE(emptyTextOf(0), QStringLiteral("No data found"));
    }

    void theRangeButtonsOpenTheDialog() {
        // Other tests use the same dialog object, so the count and the answer start afresh here.
        _dialog->opened = 0;
        _dialog->answer.reset();
        // Moves from days to weeks first. A picked range sets days, so with days from the start a
        // cancelled dialog could not be told from an accepted one.
        chartsCtrl().toggleInterval();
        QVERIFY(test::runQueued());
        _screen->pickRangeButton()->click();
        _screen->rangeSelector()->startButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(_dialog->opened, 2);
        // Cancelled: still weeks.
        QCOMPARE(chartsCtrl().selectedInterval(), StatsInterval::weeks);
        // Both ends count, so 20 to 25 March is 6 days. Only a3 falls into them, and at the
        // clock's 14 March it is still to come.
        _dialog->answer = PickedRange{QDate(2024, 3, 20), QDate(2024, 3, 25)};
        _screen->rangeSelector()->endButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(_dialog->opened, 3);
        // Accepting a range also puts the interval back to days; the weeks chosen above do not
        // survive it.
        QCOMPARE(chartsCtrl().selectedInterval(), StatsInterval::days);
        QCOMPARE(_screen->rangeSelector()->startText(), QStringLiteral("20/03/2024"));
        QCOMPARE(_screen->rangeSelector()->endText(), QStringLiteral("25/03/2024"));
        QCOMPARE(_screen->rangeSelector()->intervalText(), QStringLiteral("6 Days"));
        // Upcoming appointments only: counted, but neither done nor missed.
        QCOMPARE(_screen->cards().at(0)->subtitle(), QStringLiteral("Total: 1 Appointments in 6 days"));
        QCOMPARE(emptyTextOf(0), QString());
        QCOMPARE(emptyTextOf(3), QStringLiteral("No data found"));
    }

    // The real range dialog: both calendars whole (all seven days, Friday
    // and Saturday too) inside the dialog and the window, side by side when
    // the window has the room, one over the other when it has not; weeks
    // start on the clinic's day.
    void theRangeDialogShowsEveryDay_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("wide, weeks from Saturday") << QSize(790, 590) << QStringLiteral("saturday") << true;
        QTest::newRow("narrow, weeks from Monday") << QSize(460, 590) << QStringLiteral("monday") << false;
    }
    void theRangeDialogShowsEveryDay() {
        QFETCH(QSize, window);
        QFETCH(QString, weekStart);
        QFETCH(bool, sideBySide);
        globalSettings().observableDict.set(Setting(GlobalSettings::kStartDayOfWeek, weekStart));
        QWidget host;
        host.setGeometry(QRect(QPoint(5, 5), window));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The real dialog is used directly, since the seam still holds the counting one.
        StandardRangeDialog standard;
        auto picked = standard.pickRange(&host, PickedRange{QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                         QDate(2020, 1, 1), QDate(2030, 1, 1), QDate(2024, 3, 14));
        ContentDialog* dialog = nullptr;
        // The dialog is looked up again on each try until it is found and visible, because its
        // geometry is only worth measuring once it is shown.
        QTRY_VERIFY((dialog = host.findChild<ContentDialog*>(QStringLiteral("rangePickerDialog"))) &&
                    dialog->isVisible());
        const QRect shown = dialog->geometry();
        QVERIFY(host.geometry().contains(shown));
        auto* first = dialog->findChild<QCalendarWidget*>(QStringLiteral("rangeFirstDay"));
        auto* last = dialog->findChild<QCalendarWidget*>(QStringLiteral("rangeLastDay"));
        QVERIFY(first && last);
        for (QCalendarWidget* calendar : {first, last}) {
            QCOMPARE(calendar->firstDayOfWeek(), startingDayOfWeek(weekStart));
            // The calendars lie in layouts within the dialog, so their own geometry is relative to
            // a parent. Global rectangles make them comparable with the dialog's and with each
            // other.
            QVERIFY2(shown.contains(popup_placement::globalRect(calendar)), qPrintable(calendar->objectName()));
            // A calendar narrower than its minimum would still lie inside the dialog but squeeze
            // or cut its day columns, which the check above cannot notice.
            QVERIFY(calendar->width() >= calendar->minimumSizeHint().width());
        }
        const QRect a = popup_placement::globalRect(first);
        const QRect b = popup_placement::globalRect(last);
        // Equal tops mean the calendars stand in one row; different tops mean one is over the
        // other.
        QCOMPARE(a.top() == b.top(), sideBySide);
        dialog->closeWith(QDialog::Rejected);
        // Closing the dialog has to settle the pending result too. Waiting for it keeps `standard`
        // and `host` alive until the dialog is done with them.
        QTRY_VERIFY(picked.isSettled());
        globalSettings().observableDict.set(Setting(GlobalSettings::kStartDayOfWeek, QStringLiteral("sunday")));
    }

    void theMiddleButtonCyclesBack() {
        const QString start = _screen->rangeSelector()->startText();
        QCOMPARE(_screen->rangeSelector()->intervalText(), QStringLiteral("32 Days"));
        // Five clicks go once round: weeks, months, quarters, years and back to days. The same
        // range is only cut differently, so the start shown at the end is the one from before.
        const QStringList expected{"6 Weeks", "3 Months", "2 Quarters", "1 Years", "32 Days"};
        for (const QString& text : expected) {
            _screen->rangeSelector()->intervalButton()->click();
            QVERIFY(test::runQueued());
            QCOMPARE(_screen->rangeSelector()->intervalText(), text);
        }
        QCOMPARE(_screen->rangeSelector()->startText(), start);
        QCOMPARE(_screen->cards().at(0)->title(), QStringLiteral("Appointments per days"));
    }

    // Kept hidden between visits, the screen shows as new what changed
    // meanwhile, and keeps its cards when nothing did.
    void aKeptScreenShowsWhatChangedWhileHidden_data() {
        QTest::addColumn<bool>("visitAdded");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("nothing changed") << false << "Total: 3 Appointments in 32 days";
        QTest::newRow("a visit added") << true << "Total: 4 Appointments in 32 days";
    }
    void aKeptScreenShowsWhatChangedWhileHidden() {
        QFETCH(bool, visitAdded);
        QFETCH(QString, subtitle);
        // The card pointers are kept to tell cards that stayed from cards that were built anew,
        // even if both show the same text.
        const QList<ChartCard*> before = _screen->cards();
        _screen->hide();
        if (visitAdded) appointments().observableDict.set(visit("a5", "p1", at(3, 8, 9), true, 100));
        // The visit is removed however the test ends, or the later tests would count four visits
        // instead of three.
        const auto added = qScopeGuard([] {
            appointments().observableDict.remove(QStringLiteral("a5"));
            QVERIFY(test::runQueued());
        });
        // What choosing the screen again does.
        chartsCtrl().resetSelected();
        QVERIFY(test::runQueued());
        // Choosing the range again does not touch the cards of a hidden screen, even with a visit
        // added; only showAsNew() below brings them up to date.
        QCOMPARE(_screen->cards(), before);
        _screen->showAsNew();
        _screen->show();
        QVERIFY(test::runQueued());
        QCOMPARE(_screen->cards().at(0)->subtitle(), subtitle);
        // New cards are built only when a figure could have changed. With nothing changed the very
        // same card objects remain.
        QCOMPARE(_screen->cards() == before, !visitAdded);
    }

    // The charts of what the patients tell (new patients, genders) stand
    // below the first rows and are read just after the screen is drawn:
    // like every other figure, a change saved while the screen is shown
    // waits until it is chosen again, and then the kept screen shows what
    // a new one shows.
    void patientChartsFollowChangesAsTheOthers_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("badges");
        QTest::addColumn<double>("newPatients");
        // The badges are the shares of women and men, in that order. The one new patient is p1,
        // whose first visit, a1, lies in the range. Once p1 is gone, the visits have no patient to
        // count: the pie has no badges and the sum is 0.
        QTest::newRow("nothing changed") << "" << QStringList{"100.00%", "0.00%"} << 1.0;
        QTest::newRow("the patient is a man") << "gender" << QStringList{"0.00%", "100.00%"} << 1.0;
        QTest::newRow("the patient is gone") << "gone" << QStringList() << 0.0;
    }
    void patientChartsFollowChangesAsTheOthers() {
        QFETCH(QString, change);
        QFETCH(QStringList, badges);
        QFETCH(double, newPatients);
        // Asking for chart() makes the pie if it is not there yet, so the first use of this helper
        // decides when the chart is made.
        auto pieOf = [](StatsScreen& screen) { return qobject_cast<StyledPie*>(screen.cards().at(8)->chart()); };
        auto newPatientsOf = [](StatsScreen& screen) {
            auto* line = qobject_cast<StyledLineChart*>(screen.cards().at(2)->chart());
            const QList<double>& counts = line->series().first();
            // Summed over all periods, since the test is about how many new patients there are and
            // not about the day they fall on.
            return std::accumulate(counts.begin(), counts.end(), 0.0);
        };
        // Drawn, with the genders' chart not made yet.
        QVERIFY(!_screen->cards().at(8)->hasChart());
        const Patient before = *patients().find(QStringLiteral("p1"));
        const auto restore = qScopeGuard([&] {
            patients().observableDict.set(before);
            QVERIFY(test::runQueued());
        });
        if (change == "gender") {
            Patient man = before;
            man.gender = 1;
            patients().observableDict.set(man);
        } else if (change == "gone") {
            patients().observableDict.remove(before.id);
        }
        // Lets the change reach its listeners before the charts are made. Without this the old
        // figures below would prove nothing.
        QVERIFY(test::runQueued());
        // Made now, they show the patients as they were when the screen was drawn.
        QCOMPARE(pieOf(*_screen)->badges(), (QStringList{"100.00%", "0.00%"}));
        QCOMPARE(newPatientsOf(*_screen), 1.0);
        // Chosen again, the kept screen shows what a new one shows.
        _screen->hide();
        chartsCtrl().resetSelected();
        QVERIFY(test::runQueued());
        _screen->showAsNew();
        _screen->show();
        QVERIFY(test::runQueued());
        // Never shown: asking for its charts is enough to make them from the records as they are
        // now.
        StatsScreen fresh;
        for (StatsScreen* screen : {_screen.get(), &fresh}) {
            QCOMPARE(pieOf(*screen)->badges(), badges);
            QCOMPARE(newPatientsOf(*screen), newPatients);
        }
    }

    void theArchiveSwitchCountsArchivedOnes() {
        auto* toggle = _screen->findChild<ArchiveToggle*>();
        QVERIFY(toggle);
        toggle->click();
        QVERIFY(test::runQueued());
        // The archived a4 joins in: 3 + 1 = 4 visits, and 1500 + 250 = 1750 paid.
        QCOMPARE(_screen->cards().at(0)->subtitle(), QStringLiteral("Total: 4 Appointments in 32 days"));
        QCOMPARE(_screen->cards().at(1)->subtitle(), QStringLiteral("Total: 1750.0 USD in 32 days"));
    }

    // Chart titles name the interval with its lower-case key, which each
    // language words for the phrase ("in 32 Tagen", "par jours").
    void titlesNameTheIntervalInTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("French") << 1 << txtIn(1, "appointmentsPer") + " " + txtIn(1, "days")
                                << txtIn(1, "acquiredPatientsIn") + " 32 jours";
        // German needs "Tagen" after its preposition, so the form is spelled out here rather than
        // read from the table; a text that gave "Tage" would fail.
        QTest::newRow("German") << 4 << txtIn(4, "appointmentsPer") + " Tagen"
                                << txtIn(4, "acquiredPatientsIn") + " 32 Tagen";
        QTest::newRow("Arabic") << 2 << txtIn(2, "appointmentsPer") + " " + txtIn(2, "days")
                                << txtIn(2, "acquiredPatientsIn") + " 32 " + txtIn(2, "days");
    }
    void titlesNameTheIntervalInTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        locale().setCurrentIndex(language);
        // The language is shared by the whole program, so English comes back even when a check
        // below fails.
        const auto english = qScopeGuard([] { locale().setCurrentIndex(0); });
        // Replaces the screen from init, which was built with English texts. The titles are read
        // as the cards are built, so no queued work has to run before the checks.
        _screen = std::make_unique<StatsScreen>();
        QCOMPARE(_screen->cards().at(0)->title(), title);
        QCOMPARE(_screen->cards().at(2)->subtitle(), subtitle);
        // The title has just been found equal to the expected one, so this also rules out an
        // expected text that fell back to the English word.
        QVERIFY(!title.contains("days"));
    }

    // A card's title and subtitle start right beside its icon and divider,
    // a Latin title in a right-to-left window too.
    void aCardsTitleSitsBesideItsIcon_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << 0 << "Payments in USD";
        // The hard case: text placed by its own direction would start at the left edge, far from
        // an icon that stands on the right.
        QTest::newRow("Arabic, Latin title") << 2 << "Payments in USD";
        QTest::newRow("Arabic, Arabic title") << 2 << txtIn(2, "appointmentsPer") + " " + txtIn(2, "days");
    }
    void aCardsTitleSitsBesideItsIcon() {
        QFETCH(int, language);
        QFETCH(QString, title);
        // Has to come before the card, which is then built and laid out in this language.
        test::InterfaceLanguage shown(language);
        ChartCard card(title, "Total: 1750.0 USD", new QWidget, char16_t(60157));
        card.resize(600, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const bool rtl = language == 2;
        for (const char* name : {"chartCardTitle", "chartCardSubtitle"}) {
            auto* label = card.findChild<QLabel*>(name);
            QVERIFY(label);
            // The label takes the row's room; its ink shows where the text is.
            QVERIFY(label->width() > 400);
            const test::InkSpan ink = test::inkColumns(label->grab().toImage(), test::opaque());
            QVERIFY(ink.found());
            // The distance between the text and the edge beside the icon: the left edge in
            // English, the right edge in Arabic. In a label 500 wide whose last inked column is
            // 497, the Arabic distance is 500 - 1 - 497 = 2.
            const int fromLeadingEdge = rtl ? label->width() - 1 - ink.last : ink.first;
            QVERIFY2(fromLeadingEdge <= 4, qPrintable(QString("%1: %2..%3 in %4")
                                                          .arg(name).arg(ink.first).arg(ink.last).arg(label->width())));
        }
    }

    // Only the cards in view have their charts when the screen is shown;
    // the others are made as they are scrolled to, already at their place
    // and without the animation the first ones ran.
    void chartsAreMadeAsTheirCardsComeIntoView() {
        auto* scroll = _screen->findChild<QScrollArea*>(QStringLiteral("statsCardsScroll"));
        QVERIFY(scroll);
        auto inView = [&](ChartCard* card) {
            // The visible part of the scroll area, in the coordinates of the widget that holds the
            // cards. Scrolled down by 500, its top is at 500, so it can be compared with the
            // cards' own places.
            const QRect view(card->parentWidget()->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
            return card->chartGeometry().intersects(view);
        };
        auto made = [&] {
            QList<bool> out;
            // hasChart() only looks, while chart() would make the very chart whose absence is
            // checked.
            for (ChartCard* card : _screen->cards()) out.push_back(card->hasChart());
            return out;
        };
        QList<bool> expected;
        for (ChartCard* card : _screen->cards()) expected.push_back(inView(card));
        // Without a card in view and another out of view, the comparison below could pass for a
        // screen that makes all its charts at once or none.
        QVERIFY(expected.first() && !expected.last());
        QCOMPARE(made(), expected);
        // A card whose header alone is in view makes no chart yet.
        const int top = scroll->viewport()->mapTo(_screen.get(), QPoint(0, 0)).y();
        StatsScreen shorter;
        // Card 2 begins the second row. The height reaches 20 pixels into that row, enough for a
        // part of its header but not for its chart.
        shorter.resize(1300, top + _screen->cards().at(2)->y() + 20);
        shorter.show();
        QVERIFY(test::runQueued());
        QVERIFY(shorter.cards().at(0)->hasChart());
        QVERIFY(!shorter.cards().at(2)->hasChart());
        // Scrolled to, every chart is drawn whole: as in a screen tall
        // enough to make them all at once, once their animations have ended.
        auto* shorterScroll = shorter.findChild<QScrollArea*>(QStringLiteral("statsCardsScroll"));
        // Goes down in eighths, running the queue after each, so that every row passes through the
        // view. The last step, 8 / 8, is exactly the maximum.
        for (int step = 1; step <= 8; ++step) {
            shorterScroll->verticalScrollBar()->setValue(shorterScroll->verticalScrollBar()->maximum() * step / 8);
            QVERIFY(test::runQueued());
        }
        StatsScreen tall;
        tall.resize(1300, 4000);
        tall.show();
        QVERIFY(test::runQueued());
        for (int i = 0; i < 9; ++i) {
            QVERIFY(shorter.cards().at(i)->hasChart() && tall.cards().at(i)->hasChart());
            // Tried again until equal, because the charts of the tall screen are still running
            // their animation at first.
            QTRY_COMPARE(shorter.cards().at(i)->chart()->grab().toImage(), tall.cards().at(i)->chart()->grab().toImage());
        }

        ChartCard* last = _screen->cards().last();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // No queued work runs between the scrolling and this check: the chart has to be made
        // during the scrolling itself.
        QVERIFY(inView(last) && last->hasChart());
        QVERIFY(last->chart()->isVisible());
        // The chart fills its holder up to a margin of 8 pixels on each side. Checked at once,
        // this shows that it never stands at a provisional place first.
        const QRect area = last->chart()->parentWidget()->rect().adjusted(8, 8, -8, -8);
        QCOMPARE(last->chart()->geometry(), area);
        auto animation = [](ChartCard* card) {
            // Works for the bar chart and the pie, which are ChartFrames; a radar chart would give
            // a null pointer here.
            return qobject_cast<chart_kit::ChartFrame*>(card->chart())->view()->chart()->animationOptions();
        };
        QCOMPARE(animation(_screen->cards().first()), QChart::SeriesAnimations);
        QCOMPARE(animation(last), QChart::NoAnimation);
    }

    // A chart made into a card on screen is drawn as one the card was
    // made with.
    void aChartMadeLaterLooksTheSame_data() {
        QTest::addColumn<bool>("radar");
        QTest::newRow("bar chart") << false;
        QTest::newRow("radar chart") << true;
    }
    void aChartMadeLaterLooksTheSame() {
        QFETCH(bool, radar);
        // Called once for each card, so the two charts are separate widgets with the same data.
        auto make = [radar]() -> QWidget* {
            if (radar) return new StyledRadarChart({{1, 4, 2, 0, 3, 5, 2}}, {"M", "T", "W", "T", "F", "S", "S"});
            auto* bars = new StyledBarChart({"1", "2", "3", "4"}, {3, 5, 2, 6});
            // Both bar charts skip the animation, so the images do not depend on when each was
            // made.
            bars->skipAnimation();
            return bars;
        };
        QWidget frame;
        auto* row = new QHBoxLayout(&frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* withChart = new ChartCard("Title", "Subtitle", make(), char16_t(60562));
        // Wrapping the function in MakeChart picks the constructor that keeps it for later instead
        // of taking a finished widget.
        auto* madeLater = new ChartCard("Title", "Subtitle", ChartCard::MakeChart(make), char16_t(60562));
        row->addWidget(withChart);
        row->addWidget(madeLater);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(!madeLater->hasChart());
        // Made only now, after the window is shown, so the card has to lay out and show a chart
        // that was not there when it was.
        madeLater->chart();
        QCOMPARE(madeLater->chart()->geometry(), withChart->chart()->geometry());
        QTRY_COMPARE(madeLater->grab().toImage(), withChart->grab().toImage());
    }

    // A chart shown without its animation looks as the animated one does
    // once its animation has ended.
    void aChartWithoutAnimationShowsTheEnd_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("bars") << 0;
        QTest::newRow("stacked bars") << 1;
        QTest::newRow("lines") << 2;
    }
    void aChartWithoutAnimationShowsTheEnd() {
        QFETCH(int, kind);
        const QStringList labels{"1", "2", "3", "4"};
        auto make = [&]() -> chart_kit::ChartFrame* {
            if (kind == 0) return new StyledBarChart(labels, {3, 5, 2, 6});
            if (kind == 1) return new StyledStackedChart(labels, {{2, 1}, {4, 1}, {1, 1}, {5, 1}}, {"done", "all"});
            return new StyledLineChart(labels, {{3, 5, 2, 6}}, {"visits"});
        };
        QWidget frame;
        auto* row = new QHBoxLayout(&frame);
        chart_kit::ChartFrame* animated = make();
        chart_kit::ChartFrame* still = make();
        still->skipAnimation();
        for (QWidget* chart : {static_cast<QWidget*>(animated), static_cast<QWidget*>(still)}) {
            // The same fixed size for both, since the images can only be equal if their sizes are.
            chart->setFixedSize(300, 200);
            row->addWidget(chart);
        }
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The still chart shows its final state from the start; the retries wait for the animated
        // one to reach it.
        QTRY_COMPARE(still->grab().toImage(), animated->grab().toImage());
    }

    void aRangeWithoutAppointments() {
        // All visits are in 2024, so May 2023 has none.
        _dialog->answer = PickedRange{QDate(2023, 5, 1), QDate(2023, 5, 31)};
        _screen->pickRangeButton()->click();
        QVERIFY(test::runQueued());
        for (int i = 0; i < 4; ++i) QCOMPARE(emptyTextOf(i), QStringLiteral("No data found"));
        // The radar charts have no empty message here: they still draw their axes, with every
        // value zero. The pie has wording of its own, "No data".
        for (int i = 4; i < 8; ++i) QCOMPARE(emptyTextOf(i), QString());
        QCOMPARE(emptyTextOf(8), QStringLiteral("No data"));
    }
};

KALVO_UI_TEST_MAIN(TestStatsScreen)
#include "test_stats_screen.moc"

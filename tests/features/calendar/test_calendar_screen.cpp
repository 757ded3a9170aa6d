// The calendar screen, its week-agenda calendar, the selected day and the
// day timeline over the real stores on a temporary database, with the
// clock fixed on Wednesday 12 March 2025, 12:00: the grid's cells, picks,
// range and row heights; the chips, badges and day area; the divider; day
// steps across daylight-saving changes; the title bar; the tiles; the
// timeline's slots, drops, quick actions and long press; and the doctor
// box, the first weekday, adding and the state kept across rebuilds.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <ctime>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/calendar_grid/calendar_grid.h"
#include "common_widgets/inputs/picker_dialogs.h"
#include "common_widgets/open_panels.h"
#include "common_widgets/theme.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "features/calendar/agenda_divider.h"
#include "features/calendar/agenda_grid_delegate.h"
#include "features/calendar/appointment_block.h"
#include "features/calendar/appointment_calendar_tile.h"
#include "features/calendar/appointment_day_list.h"
#include "features/calendar/calendar_day_index.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/selected_day_title_bar.h"
#include "features/calendar/timeline_slot.h"
#include "features/calendar/timeline_view.h"
#include "features/calendar/week_agenda_calendar.h"
#include "features/wiring/record_openers.h"
#include "services/app_state/global_settings_instance.h"
#include "support/appointment_changes.h"
#include "support/store_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_current_user.h"
#include "support/fake_open_panels.h"
#include "support/fake_record_openers.h"
#include "support/installed_seam.h"
#include "support/local_time_zone.h"
#include "support/test_timers.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "utils/colors.h"

using namespace kalvo;

namespace {

// Tests show a real CalendarScreen over the program's stores, drive it by clicks, drags and swipes
// or through the calendar's setters, and read back its state and widgets; some work on a single
// widget or on StoreCalendarDays alone. initTestCase installs the fakes once, init puts the
// clock's answer, user, settings and basic records back before a test, and cleanup empties the
// stores. Records enter by keep, past the save rules, or by set, through them. Store changes
// arrive as queued notices, so checks after a change run the queue or retry.
const QDate kToday(2025, 3, 12);  // a Wednesday
const QDateTime kNow(kToday, QTime(12, 0));

// Answers at once with futures that are already resolved, so no dialog opens. A test sets answer
// before the click and reads from asked which time the picker was opened with.
class FakePickers : public PickerDialogs {
public:
    // No value means the dialog was dismissed. init clears asked but leaves this as it is, so a
    // test that opens the time picker sets it first.
    std::optional<QTime> answer;
    QList<QTime> asked;
    // A date pick counts as dismissed, whatever is asked.
    Pending<std::optional<QDate>> pickDate(QWidget*, QDate, QDate, QDate) override {
        return Pending<std::optional<QDate>>::resolved(std::nullopt);
    }
    Pending<std::optional<QTime>> pickTime(QWidget*, QTime initial) override {
        asked << initial;
        return Pending<std::optional<QTime>>::resolved(answer);
    }
};

// The defaults name the doctor d1 and the patient p1 that init saves. Two visits with these
// defaults share both, so saving them by set less than an hour apart runs into the conflict rule;
// tests pass another patient or use keep where that matters.
Appointment visit(const QString& id, const QDateTime& date, bool done = false, const QString& patient = "p1",
                  const QString& doctor = "d1") {
    Appointment a;
    a.id = id;
    a.patientID = patient;
    a.operatorsIDs = {doctor};
    a.date = date;
    a.isDone = done;
    // The store refuses a done appointment that has no treated tooth, so a done visit gets one and
    // can also be saved through the rules.
    if (done) a.toothEntries = {AppointmentToothEntry(QStringLiteral("36"), QStringLiteral("filling"))};
    return a;
}

// Puts the appointment into memory as it is, without the save rules (a
// past appointment that is not done, say).
void keep(const Appointment& a) { appointments().observableDict.set(a); }

// False both when the write does not settle and when it ends in an error. Tests wrap their
// preparations in it, so a refused record stops the test there and not at some later check.
bool stored(const Pending<void>& write) { return test::waitSettled(write) && !write.hasError(); }

// Reduces a day's pointers to ids in their order, so that lists taken from two separate indexes
// can be compared.
QStringList idsOf(const QList<const Appointment*>& items) {
    QStringList out;
    for (const Appointment* a : items) out << a->id;
    return out;
}

// Gives an empty string while there is no visible dialog, which lets the retrying checks poll it.
// The texts of all labels are joined, so callers look for the end or a part of the result and not
// for the whole.
QString dialogText(QWidget* window) {
    QDialog* dialog = window->findChild<QDialog*>("saveErrorDialog");
    if (!dialog || !dialog->isVisible()) return {};
    QStringList texts;
    for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
    return texts.join(" | ");
}

// Sends the event straight to the slot without a platform drag. sendEvent returns only after the
// slot has handled it, so the mime data can be owned here and freed on return.
void dragEnter(TimelineSlot* slot, const Appointment& a) {
    std::unique_ptr<QMimeData> data(AppointmentBlock::mimeDataFor(a));
    QDragEnterEvent enter(slot->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(slot, &enter);
}

// The enter event goes first, as in a real drag, where a widget gets a drop only after the drag
// has entered it. Both events carry the same mime data, which lives until the second has been
// handled.
void drop(TimelineSlot* slot, const Appointment& a) {
    std::unique_ptr<QMimeData> data(AppointmentBlock::mimeDataFor(a));
    QDragEnterEvent enter(slot->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(slot, &enter);
    QDropEvent dropped(slot->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(slot, &dropped);
}

}  // namespace

class TestCalendarScreen : public QObject {
    Q_OBJECT
    // The logged-in user while it holds one; nobody otherwise.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};

    test::TemporaryHome _home;
    std::shared_ptr<test::FakeClock> _clock = std::make_shared<test::FakeClock>(kNow);
    std::unique_ptr<test::InstalledSeam<Clock>> _clockSlot;
    std::shared_ptr<test::FakeOpenPanels> _panels = std::make_shared<test::FakeOpenPanels>();
    std::unique_ptr<test::InstalledSeam<OpenPanels>> _panelSlot;
    std::shared_ptr<test::FakeRecordOpeners> _openers = std::make_shared<test::FakeRecordOpeners>();
    std::unique_ptr<test::InstalledSeam<RecordOpeners>> _openersSlot;
    std::shared_ptr<FakePickers> _pickers = std::make_shared<FakePickers>();
    std::unique_ptr<test::InstalledSeam<PickerDialogs>> _pickersSlot;
    // Filled by the fake opener in place of opening a panel. init empties it, so the indexes in a
    // test count that test's openings alone.
    QList<std::optional<Appointment>> _opened;

    // Returns null when the window is not exposed or the queued work does not finish. QVERIFY
    // leaves a function with a plain return, which does not fit one that returns a value, so the
    // callers check the pointer.
    std::unique_ptr<CalendarScreen> show() {
        auto screen = std::make_unique<CalendarScreen>();
        screen->resize(1000, 900);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()) || !test::runQueued()) return nullptr;
        return screen;
    }
    static WeekAgendaCalendar* cal(const std::unique_ptr<CalendarScreen>& s) { return s->calendar(); }

private slots:
    // The clock goes in before the stores start, so whatever reads the time during their start
    // already sees the fixed moment.
    void initTestCase() {
        _clockSlot = std::make_unique<test::InstalledSeam<Clock>>(clockSeam(), _clock);
        QVERIFY(test::StoreSet::startProgramStores());
        _panelSlot = std::make_unique<test::InstalledSeam<OpenPanels>>(openPanelsSeam(), _panels);
        _openersSlot = std::make_unique<test::InstalledSeam<RecordOpeners>>(recordOpenersSeam(), _openers);
        _pickersSlot = std::make_unique<test::InstalledSeam<PickerDialogs>>(pickerDialogsSeam(), _pickers);
        // Records the appointment the screen wants opened. An empty optional would be recorded as
        // well, so the tests check for a value where it matters.
        _openers->appointment = [this](const std::optional<Appointment>& a) { _opened << a; };
    }
    // The user and the own-appointments setting come before updateDoctorFilter, because the filter
    // is worked out from both. The records are saved last and waited for, so a test begins with
    // them in place.
    void init() {
        // Some tests replace this function with another moment, so it is set back before each one.
        _clock->answer = [] { return kNow; };
        _user.install(test::FakeCurrentUser::ofDoctor("admin", ""));
        localSettings().doctorsSeeOnlyOwn = false;
        localSettings().dateFormat = QStringLiteral("dd/MM/yyyy");
        localSettings().notifyAndPersist();
        appointments().updateDoctorFilter();
        showArchived().set(false);
        Doctor d;
        d.id = "d1";
        d.setTitle("Dr Salim");
        QVERIFY(stored(doctors().set(d)));
        Patient p;
        p.id = "p1";
        p.setTitle("Amina Haddad");
        QVERIFY(stored(patients().set(p)));
        Patient q = p;
        q.id = "p2";
        q.setTitle("Karl Weber");
        QVERIFY(stored(patients().set(q)));
        _opened.clear();
        _panels->show({});
        // The panels fake is shared by the whole class, so what it noted in an earlier test is
        // dropped here.
        _panels->broughtToFront.clear();
        _pickers->asked.clear();
    }
    void cleanup() { test::StoreSet::clearProgramStores(); }
    // Just the clock is taken out by hand; the other fakes stay installed until the test object is
    // destroyed.
    void cleanupTestCase() { _clockSlot.reset(); }

    // ---- the grid ----

    void gridStartsOnTheWeekWithTodaySelected() {
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        CalendarGrid* grid = c->grid();
        QCOMPARE(c->state().gridFormat, CalendarFormat::week);
        QCOMPARE(grid->rowHeight(), 60);
        // The weekday row above the days is 32 pixels tall.
        const QWidget* days = grid->childAt(grid->cellRect(grid->page().first).center());
        QVERIFY(days);
        // cellRect is in the grid's coordinates, so taking off the top of the inner widget leaves
        // the height above the first week.
        QCOMPARE(grid->cellRect(grid->page().first).top() - days->y(), 32);
        // The default first weekday is Sunday.
        QCOMPARE(grid->page().first, QDate(2025, 3, 9));
        QCOMPARE(grid->page().last, QDate(2025, 3, 15));
        // Today selected is drawn as selected, not as today.
        QCOMPARE(grid->kindOf(kToday), CalendarCellKind::selected);
        QCOMPARE(grid->kindOf(kToday.addDays(1)), CalendarCellKind::normal);
        // Picking tomorrow takes the selection off today, which is then drawn with its own kind
        // again.
        c->pickDay(kToday.addDays(1));
        QCOMPARE(grid->kindOf(kToday), CalendarCellKind::today);
        QCOMPARE(grid->kindOf(kToday.addDays(1)), CalendarCellKind::selected);
        // The range: 9999 days either side of the moment it opened.
        QCOMPARE(grid->rangeFirst(), kToday.addDays(-9999));
        QCOMPARE(grid->rangeLast(), kToday.addDays(9999));
        // One day past the end of the range: the last one that can be picked is 9999 days ahead.
        QVERIFY(!grid->isEnabledDay(kToday.addDays(10000)));
    }

    void aGridStartsOnTheClocksToday() {
        // A bare grid has no day selected, so today shows as today here, while on the screen it
        // starts out selected.
        CalendarGrid grid;
        QCOMPARE(grid.focusedDay(), kToday);
        QCOMPARE(grid.kindOf(kToday), CalendarCellKind::today);
        QCOMPARE(grid.kindOf(kToday.addDays(-1)), CalendarCellKind::normal);
    }

    void formatButtonAndSwipesStepThroughTheFormats() {
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        QPushButton* button = c->grid()->formatButton();
        QCOMPARE(button->text(), QString("W"));
        // Starting from the week format, three clicks go once round the cycle and end where they
        // began.
        const QList<std::pair<CalendarFormat, QString>> cycle{
            {CalendarFormat::twoWeeks, "2W"}, {CalendarFormat::month, "M"}, {CalendarFormat::week, "W"}};
        for (const auto& [format, label] : cycle) {
            button->click();
            QCOMPARE(c->state().gridFormat, format);
            QCOMPARE(button->text(), label);
        }
        QCOMPARE(c->grid()->rowHeight(), 60);
        // A vertical drag downwards goes towards two weeks, upwards towards week.
        QWidget* days = c->grid()->childAt(c->grid()->cellRect(kToday).center());
        QVERIFY(days);
        // Mouse events take positions in the widget they are sent to, while the cell is given in
        // the grid's coordinates, hence the mapping.
        const QPoint from = days->mapFrom(c->grid(), c->grid()->cellRect(kToday).center());
        QTest::mousePress(days, Qt::LeftButton, {}, from);
        // The release alone, 40 pixels below the press, makes the swipe; no move event is needed.
        // It goes one step, from week to month, and not on to two weeks.
        QTest::mouseRelease(days, Qt::LeftButton, {}, from + QPoint(0, 40));
        QCOMPARE(c->state().gridFormat, CalendarFormat::month);
        // 44 px where the grid's share of the height holds every week.
        c->dragDivider(c->splitHeight());
        QCOMPARE(c->grid()->rowHeight(), 44);
        c->grid()->stepFormat(-1);
        QCOMPARE(c->state().gridFormat, CalendarFormat::twoWeeks);
        // Already at the end of the formats: a further step down changes nothing, whereas the
        // button would go round.
        c->grid()->stepFormat(-1);
        QCOMPARE(c->state().gridFormat, CalendarFormat::twoWeeks);
    }

    // The format button's label against the button as drawn on screen:
    // the colour most of its inside shows, and the one of its pixels that
    // stands out most from it (the label's own ink) read at 4.5:1.
    void formatButtonLabelReadsOnItsBackground_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void formatButtonLabelReadsOnItsBackground() {
        QFETCH(bool, dark);
        Theme::apply(dark ? ThemeMode::dark : ThemeMode::light);
        // A failed check returns from the middle of the test, so the light theme is put back by a
        // guard and not by a last line that might not be reached.
        const auto light = qScopeGuard([] { Theme::apply(ThemeMode::light); });
        auto screen = show();
        QVERIFY(screen);
        QPushButton* button = cal(screen)->grid()->formatButton();
        QVERIFY(button->isVisible());
        // The picture is taken from the screen and not from the button, so whatever shows through
        // the button is in it. Four pixels are cut off each side to keep the edge out of the
        // count.
        const QRect inside(button->mapTo(screen.get(), QPoint(0, 0)), button->size());
        const QImage shot = screen->grab(inside.adjusted(4, 4, -4, -4)).toImage();
        // Pixels are counted by colour with the alpha forced to full, so that equal colours fall
        // under one key.
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y) | 0xFF000000u];
        QRgb background = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        }
        // 1 is the contrast of a colour with itself and the lowest there is. Smoothed edges of the
        // letters lie between ink and background, so the largest value belongs to the label's own
        // ink.
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, contrastRatio(QColor::fromRgb(it.key()), QColor::fromRgb(background)));
        QVERIFY2(best >= 4.5, qPrintable(QString("label on %1: %2").arg(QColor::fromRgb(background).name()).arg(best)));
    }

    void aClickPicksTheLocalDayAndKeepsTheTimeOfDay() {
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        QSignalSpy picked(c->grid(), &CalendarGrid::dayPicked);
        const QRect cell = c->grid()->cellRect(QDate(2025, 3, 14));
        QWidget* days = c->grid()->childAt(cell.center());
        QTest::mouseClick(days, Qt::LeftButton, {}, days->mapFrom(c->grid(), cell.center()));
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toDate(), QDate(2025, 3, 14));
        // The grid reports a bare date; the calendar joins it to the time it had before, here
        // noon, and stays in local time.
        QCOMPARE(c->state().selectedDate, QDateTime(QDate(2025, 3, 14), QTime(12, 0)));
        QCOMPARE(c->state().selectedDate.timeSpec(), Qt::LocalTime);
    }

    void pagingShowsTodayButtonWhichBringsTheGridBack() {
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->setFormat(CalendarFormat::month);
        QVERIFY(c->todayButton()->isHidden());
        QCOMPARE(c->monthTitle()->text(), QString("March 2025"));
        // Turning the page moves the grid alone. The selected day stays on 12 March, and the
        // button shows because the page no longer has today on it.
        c->grid()->turnPage(1);
        QCOMPARE(c->monthTitle()->text(), QString("April 2025"));
        QVERIFY(!c->todayButton()->isHidden());
        c->pickDay(QDate(2025, 4, 20));
        c->todayButton()->click();
        // The button goes back to the present moment, time included, and brings the grid along
        // from April.
        QCOMPARE(c->state().selectedDate, kNow);
        QCOMPARE(c->grid()->focusedDay(), kToday);
        QVERIFY(c->todayButton()->isHidden());
        // Any rebuild returns the grid to the selected day's page.
        c->grid()->turnPage(-2);
        // A new appointment is enough to set off the rebuild. The page stood at January by then
        // and has to return to March; the notice is queued, so the next line retries.
        QVERIFY(stored(appointments().set(visit("a1", kNow.addDays(1)))));
        QTRY_COMPARE(c->grid()->focusedDay(), kToday);
    }

    // ---- chips, badges, day area ----

    void badgeCountsEveryAppointmentWhileChipsNarrowTheDay() {
        // Yesterday: one missed (25 hours ago) and five pending (19 to 23
        // hours ago); the day after tomorrow: six upcoming.
        const QDate day = kToday;
        keep(visit("m1", QDateTime(day.addDays(-1), QTime(11, 0))));
        // 13:00 to 17:00 yesterday lies within the last 24 hours, so these are pending and not yet
        // missed.
        for (int i = 0; i < 5; ++i) keep(visit(QString("u%1").arg(i), QDateTime(day.addDays(-1), QTime(13 + i, 0))));
        for (int i = 0; i < 6; ++i) keep(visit(QString("f%1").arg(i), QDateTime(day.addDays(2), QTime(8 + i, 0))));
        appointments().notify();
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        const qint64 now = kNow.toMSecsSinceEpoch();
        // One missed beside pending ones: red, 6.
        DayBadge yesterday = dayBadgeOf(CalendarDayIndex(appointments().filtered().values()), day.addDays(-1), now);
        QCOMPARE(yesterday.total, 6);
        QCOMPARE(yesterday.primaryColor().rgba(), 0xFFE81123u);
        QCOMPARE(c->itemsForDay(day.addDays(2)).size(), 6);
        QCOMPARE(dayBadgeOf(CalendarDayIndex(appointments().filtered().values()), day.addDays(2), now).primaryColor().rgba(),
                 0xFF0078D4u);
        c->pickDay(day.addDays(-1));
        QCOMPARE(c->itemsForSelectedDay().size(), 6);
        QCOMPARE(c->titleBar()->countBadge()->text(), QString("6 Appointments"));
        c->setShowMissed(false);
        // Pending and missed pass only the missed chip.
        QVERIFY(c->itemsForSelectedDay().isEmpty());
        QCOMPARE(c->dayBody(), c->emptyMessage());
        QVERIFY(c->titleBar()->countBadge()->isHidden());
        c->setShowUpcoming(false);
        c->setShowCompleted(false);
        QCOMPARE(c->dayBody(), c->emptyMessage());
        // The grid still counts every appointment of the day.
        QCOMPARE(c->itemsForDay(day.addDays(-1)).size(), 6);
        QCOMPARE(c->chip(AppointmentStatus::missed)->isChecked(), false);
        // The setter above had unchecked this chip, so a click turns it on again; this goes
        // through the widget, where the other changes used the setters.
        c->chip(AppointmentStatus::missed)->click();
        QVERIFY(c->state().showMissed);
        QCOMPARE(c->itemsForSelectedDay().size(), 6);
    }

    void onlyUpcomingListsTheUpcomingOnes() {
        // Today: one not done three hours ago (pending), five upcoming later.
        keep(visit("pend", kNow.addSecs(-3 * 3600)));
        for (int i = 0; i < 5; ++i) keep(visit(QString("up%1").arg(i), kNow.addSecs(3600 * (i + 1)), false, "p2"));
        appointments().notify();
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        // With all three chips on, the pending one is listed beside the five upcoming.
        QCOMPARE(c->itemsForSelectedDay().size(), 6);
        c->setShowCompleted(false);
        c->setShowMissed(false);
        QCOMPARE(c->itemsForSelectedDay().size(), 5);
        QCOMPARE(c->titleBar()->countBadge()->text(), QString("5 Appointments"));
        // The badge is made from the whole day and not from the chips' choice: the pending
        // appointment hidden from the list still gives the colour, as pending outweighs upcoming.
        const DayBadge badge = dayBadgeOf(CalendarDayIndex(appointments().filtered().values()), kToday, kNow.toMSecsSinceEpoch());
        QCOMPARE(badge.primaryColor().rgba(), 0xFFF7630Cu);
    }

    // The screen as a window of 1280x720, 900x700 and 600x800 holds it
    // (below the app bar, beside the pane, above the bottom bar). March 2025
    // from a Sunday spans six weeks; each day has a badge.
    void everyWeekOfTheMonthShowsInItsShare_data() {
        QTest::addColumn<QSize>("room");
        QTest::newRow("1280x720") << QSize(1000, 670);
        QTest::newRow("900x700") << QSize(852, 650);
        QTest::newRow("600x800") << QSize(600, 690);
    }
    void everyWeekOfTheMonthShowsInItsShare() {
        QFETCH(QSize, room);
        // The ids run from v01 to v31. The 31st gets a second visit below, so the badge examined
        // in the last week stands for two.
        for (QDate day(2025, 3, 1); day.month() == 3; day = day.addDays(1))
            keep(visit("v" + day.toString("dd"), QDateTime(day, QTime(9, 0))));
        keep(visit("extra", QDateTime(QDate(2025, 3, 31), QTime(15, 0))));
        appointments().notify();
        auto screen = show();
        QVERIFY(screen);
        screen->resize(room);
        WeekAgendaCalendar* c = cal(screen);
        c->setFormat(CalendarFormat::month);
        // 23 February to 5 April is 42 days, six weeks, which is the most a month can need and so
        // the tightest case for the grid's share.
        QTRY_COMPARE(c->grid()->page().rows, 6);
        CalendarGrid* grid = c->grid();
        auto* area = c->findChild<QScrollArea*>(QStringLiteral("calendarGridArea"));
        QVERIFY(area);
        // Waits until the new size has gone through the layout. The height is cut to whole pixels
        // from 0.35 of the split, so a difference of one pixel is allowed.
        QTRY_VERIFY(area->height() > 0 && qAbs(area->height() - int(0.35 * c->splitHeight())) <= 1);
        const QRect view = area->viewport()->rect();
        // Steps by seven days and so looks at one cell in each week.
        for (QDate day = grid->page().first; day <= grid->page().last; day = day.addDays(7)) {
            const QRect cell = grid->cellRect(day);
            const QRect shown(grid->mapTo(area->viewport(), cell.topLeft()), cell.size());
            QVERIFY2(view.contains(shown), qPrintable(day.toString(Qt::ISODate)));
        }
        const QRect last = grid->cellRect(QDate(2025, 3, 31));
        const QRectF badge = AgendaGridDelegate::badgeRect(last);
        // The badge's place comes in the grid's coordinates and is moved into the viewport's
        // before the comparison. On failure the message shows the row height that led to it.
        QVERIFY2(QRectF(view).contains(badge.translated(grid->mapTo(area->viewport(), QPoint(0, 0)))),
                 qPrintable(QString::number(grid->rowHeight())));
        // The badge leaves the day's number uncovered and is big enough to read.
        if (grid->rowHeight() < AgendaGridDelegate::kBadgeBelowRowHeight) {
            QVERIFY(!badge.intersects(AgendaGridDelegate::circleRect(last)));
            QVERIFY(QRectF(last).contains(badge));
        }
        QVERIFY(badge.height() >= 14);
        QVERIFY(AgendaGridDelegate::circleRect(last).height() >= 14);
    }

    void dividerStaysBetweenTwentyAndSeventyPercent() {
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        QCOMPARE(c->state().calendarHeightRatio, 0.35);
        const int h = c->splitHeight();
        QVERIFY(h > 100);
        // The distance is given in pixels and counts against the height of the split: a tenth of
        // it takes the ratio from 0.35 to 0.45.
        c->dragDivider(0.1 * h);
        QVERIFY(c->state().isDraggingDivider);
        QVERIFY(qAbs(c->state().calendarHeightRatio - 0.45) < 0.01);
        // Far beyond what either limit allows: the ratio stops at 0.7 and, on the way back, at
        // 0.2, whatever the distance.
        c->dragDivider(10 * h);
        QCOMPARE(c->state().calendarHeightRatio, 0.7);
        c->dragDivider(-10 * h);
        QCOMPARE(c->state().calendarHeightRatio, 0.2);
        c->endDividerDrag();
        QVERIFY(!c->state().isDraggingDivider);
        // Ending the drag keeps the ratio at 0.2. With a split 700 pixels high the day area gets
        // 700 - 140 - 40 = 520.
        QCOMPARE(c->dayAreaHeight(), std::max(0, int(h - 0.2 * h - 40)));
        // Through the strip itself.
        AgendaDivider* strip = c->divider();
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(50, 8));
        // Moves down by a tenth of the split from the spot pressed, so the ratio goes from 0.2 to
        // about 0.3. Pressing at y 8 and moving from there makes the distance independent of where
        // the strip stands.
        QTest::mouseMove(strip, QPoint(50, 8 + h / 10));
        QVERIFY(c->state().calendarHeightRatio > 0.25);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(50, 8 + h / 10));
        QVERIFY(!c->state().isDraggingDivider);
        // A very low window leaves the day area no height, never less. Low
        // enough whatever the system's font: its rows above the split are
        // taller or shorter with the fonts of other languages.
        screen->resize(1000, 100);
        QTRY_VERIFY2(c->splitHeight() < 50, qPrintable(QString::number(c->splitHeight())));
        // Below 50 pixels even the smallest grid share leaves less than 40 for the day area: at 40
        // pixels it would be 40 - 8 - 40 = -8, which has to come out as 0.
        QCOMPARE(c->dayAreaHeight(), 0);
    }

    void daySwipesStepByCalendarDays_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<QDate>("to");
        QTest::newRow("Monday back to Sunday") << QByteArray("UTC") << QDateTime(QDate(2025, 3, 10), QTime(12, 0)) << -1
                                               << QDate(2025, 3, 9);
        // A 25-hour day: 24 hours after its midnight is still that day.
        QTest::newRow("forward over the autumn change") << QByteArray("Europe/Berlin")
                                                        << QDateTime(QDate(2025, 10, 26), QTime(0, 0)) << 1
                                                        << QDate(2025, 10, 27);
        // A 23-hour day: 24 hours before the next midnight is the day before.
        QTest::newRow("back over the spring change") << QByteArray("Europe/Berlin")
                                                     << QDateTime(QDate(2025, 3, 31), QTime(0, 0)) << -1
                                                     << QDate(2025, 3, 30);
        // The 9th has 23 hours here. Adding 24 hours to 23:30 on the 8th would land on the 10th at
        // 00:30 and skip a day, so the step has to count calendar days.
        QTest::newRow("forward over a New York spring change") << QByteArray("America/New_York")
                                                               << QDateTime(QDate(2025, 3, 8), QTime(23, 30)) << 1
                                                               << QDate(2025, 3, 9);
    }
    void daySwipesStepByCalendarDays() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, from);
        QFETCH(int, step);
        QFETCH(QDate, to);
        // The zone is set before the screen is made and holds until the end of the test, so the
        // screen's dates are all reckoned in it.
        test::LocalTimeZone tz(zone.constData());
        // The row was built before the zone changed, so its date and clock time are taken apart
        // and joined again in the new zone.
        const QDateTime start(from.date(), from.time());  // local time in the zone
        _clock->answer = [start] { return start; };
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        QCOMPARE(c->state().selectedDate.date(), start.date());
        // A real swipe over the day area's title bar.
        QWidget* area = c->dayArea();
        // The steady time is set by hand between the events, to 0, 20 and 40, so the swipe's
        // timing does not depend on how fast the test runs.
        _clock->steady = 0;
        const QPoint p0(area->width() / 2, 20);
        // A move to the right goes back a day and one to the left goes forward, as when turning
        // pages.
        const int dx = step < 0 ? 60 : -60;
        QTest::mousePress(area, Qt::LeftButton, {}, p0);
        _clock->steady = 20;
        QTest::mouseMove(area, p0 + QPoint(dx / 2, 0));
        _clock->steady = 40;
        QTest::mouseMove(area, p0 + QPoint(dx, 0));
        QTest::mouseRelease(area, Qt::LeftButton, {}, p0 + QPoint(dx, 0));
        QCOMPARE(c->state().selectedDate.date(), to);
        // The clock time stays too, though the two moments are 23 or 25 hours apart in some of the
        // rows.
        QCOMPARE(c->state().selectedDate.time(), start.time());
        QVERIFY(c->grid()->page().contains(to));
    }

    // ---- the title bar and the tiles ----

    void titleBarReadsTheDateAsTheSettingOrdersIt_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("day first") << "dd/MM/yyyy" << "05 March / 2025";
        QTest::newRow("month first") << "MM/dd/yyyy" << "March 05 / 2025";
    }
    void titleBarReadsTheDateAsTheSettingOrdersIt() {
        QFETCH(QString, format);
        QFETCH(QString, text);
        // Changed before the screen is made, so the title bar has the new order from its first
        // drawing. init puts day first again for the next test.
        localSettings().dateFormat = format;
        localSettings().notifyAndPersist();
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        // The screen opens on today, so the badge shows at first and goes when the 5th is picked.
        QVERIFY(!c->titleBar()->todayBadge()->isHidden());
        QCOMPARE(c->titleBar()->todayBadge()->text(), QString("Today"));
        c->pickDay(QDate(2025, 3, 5));
        QCOMPARE(c->titleBar()->dateLabel()->text(), text);
        QCOMPARE(c->titleBar()->weekdayLabel()->text(), QString("Wednesday"));
        QVERIFY(c->titleBar()->todayBadge()->isHidden());
    }

    void countBadgeSaysAppointmentOrAppointments() {
        QCOMPARE(SelectedDayTitleBar::countText(1), QString("1 Appointment"));
        QCOMPARE(SelectedDayTitleBar::countText(2), QString("2 Appointments"));
    }

    void dayListTilesInStoreOrder() {
        // The later visit is saved first, so the order found in the list is the store's and not
        // that of the time. Patients differ and the visits are five hours apart, which keeps the
        // conflict rule out of it.
        QVERIFY(stored(appointments().set(visit("late", QDateTime(kToday.addDays(1), QTime(14, 0))))));
        Appointment early = visit("early", QDateTime(kToday.addDays(1), QTime(9, 0)), false, "p2");
        early.price = 1200;
        QVERIFY(stored(appointments().set(early)));
        // Set before the screen is made, so the tile is built for an open panel from the start.
        _panels->show({"late"});
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->pickDay(kToday.addDays(1));
        c->listButton()->click();
        QVERIFY(!c->state().showTimeline);
        QCOMPARE(c->dayBody(), c->dayList());
        const QList<AppointmentCalendarTile*> tiles = c->dayList()->tiles();
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0]->appointment().id, QString("late"));
        QCOMPARE(tiles[1]->appointment().id, QString("early"));
        // The open panel's appointment offers bring-to-front, not the box.
        QVERIFY(!tiles[0]->doneBox());
        QVERIFY(tiles[0]->bringToFrontButton());
        tiles[0]->bringToFrontButton()->click();
        QCOMPARE(_panels->broughtToFront, QStringList{"late"});
        QVERIFY(_opened.isEmpty());
        QVERIFY(tiles[1]->doneBox());
        QCOMPARE(tiles[0]->timeLabel()->text(), QString("2:00 PM"));
        // This visit has no price, and so there is no price label at all, not an empty one.
        QVERIFY(!tiles[0]->priceLabel());
        QCOMPARE(tiles[1]->priceLabel()->text(), QString("1200 USD"));
        // A press on the card opens it.
        QTest::mouseClick(tiles[1], Qt::LeftButton, {}, QPoint(tiles[1]->width() / 2, 4));
        QCOMPARE(_opened.size(), 1);
        QCOMPARE(_opened[0]->id, QString("early"));
    }

    void aRefusedDoneTickStaysUntickedWithItsMessage() {
        QVERIFY(stored(appointments().set(visit("a1", kNow.addSecs(3600)))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->setShowTimeline(false);
        AppointmentCalendarTile* tile = c->dayList()->tiles().value(0);
        QVERIFY(tile);
        tile->doneBox()->click();
        // Nothing was entered for a treated tooth, so the save fails after the click. The dialog
        // has other labels ahead of the message, hence the comparison of the end. Once it shows,
        // the store and the box are both back to not done.
        QTRY_VERIFY(dialogText(screen->window()).endsWith(QString("Please document at least one treated tooth before marking this appointment as done.")));
        QVERIFY(!appointments().get("a1")->isDone);
        QVERIFY(!tile->doneBox()->isChecked());
    }

    // The day area makes only the page it shows: the list, the empty
    // message and the timeline each when first needed, and the timeline's
    // drop hints only once a block is dragged over their hour.
    void dayAreaMakesOnlyThePageItShows() {
        QVERIFY(stored(appointments().set(visit("a1", kNow.addSecs(3600)))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        // The timeline is the page shown first, and today has an appointment, so neither of the
        // other two pages has been needed yet.
        QCOMPARE(c->dayBody()->objectName(), QString("timelineView"));
        QVERIFY(!c->findChild<AppointmentDayList*>());
        QVERIFY(!c->findChild<QWidget*>("emptyDayMessage"));
        QVERIFY(!c->findChild<QLabel*>("timelineDropHint"));

        c->setShowTimeline(false);
        QVERIFY(c->findChild<AppointmentDayList*>());
        QCOMPARE(c->dayBody(), c->dayList());
        QCOMPARE(c->dayList()->tiles().size(), 1);
        QVERIFY(!c->findChild<QWidget*>("emptyDayMessage"));

        // The 15th has no appointments, so picking it is what first calls for the empty message.
        c->pickDay(kToday.addDays(3));
        QVERIFY(c->findChild<QWidget*>("emptyDayMessage"));
        QCOMPARE(c->dayBody(), c->emptyMessage());

        // Back to the timeline: one made, and a hint only where dragged over.
        c->pickDay(kToday);
        c->setShowTimeline(true);
        QCOMPARE(c->findChildren<TimelineView*>().size(), 1);
        TimelineView* t = c->timeline();
        QCOMPARE(c->dayBody(), t);
        // The hour from 20:00 is empty. Its slot makes the hint on the enter event, and the 23
        // others still have none.
        dragEnter(t->slot(20), *appointments().get("a1"));
        const QList<QLabel*> hints = c->findChildren<QLabel*>("timelineDropHint");
        QCOMPARE(hints.size(), 1);
        QVERIFY(hints.first()->isVisible());
    }

    // ---- the timeline ----

    // The hours far below the view get their blocks once scrolled near,
    // each in its own hour, none lost; the list of the day is unchanged.
    void timelineMakesTheBlocksOfHoursAsTheyAreScrolledTo() {
        const QDate day = kToday.addDays(1);
        keep(visit("early", QDateTime(day, QTime(0, 30))));
        // Put in ahead of late1 though its time is later: finding late1 first in the slot shows
        // that the slot sorts by time.
        keep(visit("late2", QDateTime(day, QTime(22, 40)), false, "p2"));
        keep(visit("late1", QDateTime(day, QTime(22, 10))));
        appointments().notify();
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->pickDay(day);
        QCOMPARE(c->itemsForSelectedDay().size(), 3);
        TimelineView* t = c->timeline();
        QCOMPARE(c->dayBody(), t);
        QTRY_VERIFY(t->hasBlocksOf(0));
        QVERIFY(!t->hasBlocksOf(22));
        // Scrolling to the end is what calls for the last hours' blocks. They are not made inside
        // this call for certain, so the next check retries.
        t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
        QTRY_VERIFY(t->hasBlocksOf(22));
        QStringList late;
        for (AppointmentBlock* b : t->slot(22)->blocks()) late << b->appointment().id;
        QCOMPARE(late, QStringList({"late1", "late2"}));
        // Counts the blocks of all hours: the early one stays after its hour has been scrolled out
        // of view.
        QCOMPARE(t->blocks().size(), 3);
        QCOMPARE(t->slot(0)->blocks().first()->appointment().id, QString("early"));
    }

    // The blocks made for a day are as high as they ask once the layouts
    // have had one round of their requests, as the window has before it
    // draws: none is drawn squeezed into its hour's former height.
    void timelineBlocksTakeTheirHeightsInOneLayoutRound_data() {
        QTest::addColumn<bool>("openedOnTheDay");
        QTest::newRow("the screen opened on the day") << true;
        QTest::newRow("the day picked") << false;
    }
    void timelineBlocksTakeTheirHeightsInOneLayoutRound() {
        QFETCH(bool, openedOnTheDay);
        const QDate day = openedOnTheDay ? kToday : kToday.addDays(1);
        // Two an hour, and the day before one in a few of its hours.
        for (int i = 0; i < 48; ++i)
            keep(visit(QStringLiteral("b%1").arg(i), QDateTime(day, QTime(i / 2, i % 2 * 30)), false, i % 2 ? "p2" : "p1"));
        for (int hour : {1, 5, 9}) keep(visit(QStringLiteral("before%1").arg(hour), QDateTime(day.addDays(-1), QTime(hour, 0))));
        appointments().notify();
        // Made here and not with show(), which runs the queue after showing and would give the
        // layouts more rounds than the one under test.
        auto screen = std::make_unique<CalendarScreen>();
        screen->resize(1000, 900);
        WeekAgendaCalendar* c = cal(screen);
        // Starts on the other day, so the wanted day's blocks come into hours whose heights were
        // laid out for fewer or none.
        if (!openedOnTheDay) c->pickDay(day.addDays(-1));
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        if (!openedOnTheDay) {
            QVERIFY(test::runQueued());
            c->pickDay(day);
        }
        // Delivers the posted layout requests and nothing else, which stands for the one round a
        // window has before it draws.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        TimelineView* t = c->timeline();
        QCOMPARE(c->dayBody(), t);
        // The hours far below are still to be made.
        QVERIFY(!t->hasBlocksOf(23));
        int made = 0;
        for (AppointmentBlock* b : t->findChildren<AppointmentBlock*>()) {
            // The day before's stay in the hours not made yet.
            if (b->appointment().date.date() != day) continue;
            ++made;
            // The height asked for depends on the width, so it is asked at the width the block has
            // now.
            QCOMPARE(b->height(), b->heightForWidth(b->width()));
        }
        // Keeps the loop from passing by finding nothing: at least the blocks of two hours have to
        // be there.
        QVERIFY(made >= 4);
    }

    void timelineSlotsHoldTheirHoursEarliestFirst() {
        const QDate day = kToday.addDays(1);
        // Put in before 10:05, so the slot's order has to come from the time and not from the
        // store.
        keep(visit("t1015", QDateTime(day, QTime(10, 15))));
        keep(visit("t1005", QDateTime(day, QTime(10, 5)), false, "p2"));
        keep(visit("t2330", QDateTime(day, QTime(23, 30))));
        appointments().notify();
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->pickDay(day);
        QCOMPARE(c->dayBody(), c->timeline());
        TimelineView* t = c->timeline();
        QStringList tenOClock;
        for (AppointmentBlock* b : t->slot(10)->blocks()) tenOClock << b->appointment().id;
        QCOMPARE(tenOClock, QStringList({"t1005", "t1015"}));
        QCOMPARE(t->slot(23)->blocks().size(), 1);
        QCOMPARE(t->slot(0)->hourLabel()->text(), QString("12 AM"));
        QCOMPARE(t->slot(13)->hourLabel()->text(), QString("1 PM"));
        // An hour without appointments keeps the least height too, so it can still be seen and
        // dropped on.
        for (int h = 0; h < 24; ++h) QVERIFY(t->slot(h)->minimumHeight() >= 72);
    }

    void aDropKeepsTheDayAndTheMinute_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QTime>("saved");
        QTest::newRow("on nine o'clock") << 9 << QTime(9, 45);
        QTest::newRow("on its own hour") << 14 << QTime(14, 45);
    }
    void aDropKeepsTheDayAndTheMinute() {
        QFETCH(int, hour);
        QFETCH(QTime, saved);
        const QDate day = kToday.addDays(1);
        // Seconds and milliseconds are there to be lost: a drop on nine o'clock saves 9:45:00. The
        // day is tomorrow because nine o'clock today has passed and would be refused.
        keep(visit("a1", QDateTime(day, QTime(14, 45, 30, 250))));
        appointments().notify();
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->pickDay(day);
        TimelineView* t = c->timeline();
        // The slot's hour replaces that of the appointment and the 45 minutes stay. In the second
        // row the hour is the same, and the seconds still go.
        drop(t->slot(hour), *appointments().get("a1"));
        QTRY_COMPARE(appointments().get("a1")->date, QDateTime(day, saved));
        // The timeline follows the store by a queued notice, so the block may reach its slot after
        // the saved date has changed.
        QTRY_COMPARE(t->slot(hour)->blocks().size(), 1);
        QCOMPARE(t->slot(hour)->blocks()[0]->appointment().date.time(), saved);
    }

    void aRefusedDropPutsTheBlockBackAndSaysWhy() {
        // Today at 14:45, not done; 9 a.m. has passed.
        QVERIFY(stored(appointments().set(visit("a1", QDateTime(kToday, QTime(14, 45))))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        TimelineView* t = c->timeline();
        AppointmentBlock* block = t->blockOf("a1");
        QVERIFY(block);
        // The drop comes during the drag, as under the pointer.
        t->setDragRunner([&](QDrag& drag) {
            QCOMPARE(AppointmentBlock::idIn(drag.mimeData()), QString("a1"));
            QVERIFY(block->isDimmed());
            drop(t->slot(9), *appointments().get("a1"));
        });
        t->startDrag(block);
        QTRY_VERIFY(dialogText(screen->window()).endsWith(QString("Appointment time must be in the future unless it is marked as done.")));
        QCOMPARE(appointments().get("a1")->date, QDateTime(kToday, QTime(14, 45)));
        // The very same block as before: a refused drop leaves the widget in place and does not
        // build another.
        QCOMPARE(t->blockOf("a1"), block);
        QVERIFY(!block->isDimmed());
        QCOMPARE(t->slot(14)->blocks().size(), 1);
        QVERIFY(t->slot(9)->blocks().isEmpty());
    }

    void aConflictingDropIsRefusedToo() {
        QVERIFY(stored(appointments().set(visit("a1", QDateTime(kToday.addDays(1), QTime(14, 10))))));
        QVERIFY(stored(appointments().set(visit("a2", QDateTime(kToday.addDays(1), QTime(9, 0))))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->pickDay(kToday.addDays(1));
        // The minute is kept, so the drop asks for 9:10, ten minutes after a2 with the same doctor
        // and patient. Both rules of the message would refuse it.
        drop(c->timeline()->slot(9), *appointments().get("a1"));
        // Looks for a part of the text and not its end, so words after the message do not matter.
        QTRY_VERIFY2(dialogText(screen->window()).contains("Time slot conflict: Doctor or patient has an appointment within 60 minutes of this time"),
                     qPrintable(dialogText(screen->window())));
        QCOMPARE(appointments().get("a1")->date.time(), QTime(14, 10));
    }

    void dropHintShowsOnlyWhileOverAnEmptySlot() {
        QVERIFY(stored(appointments().set(visit("a1", QDateTime(kToday.addDays(1), QTime(10, 0))))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->pickDay(kToday.addDays(1));
        TimelineView* t = c->timeline();
        // A copy, so the same appointment can be dragged over two slots without asking the store
        // again.
        const Appointment a = *appointments().get("a1");
        QVERIFY(t->slot(15)->dropHint()->isHidden());
        dragEnter(t->slot(15), a);
        QVERIFY(t->slot(15)->isDragOver());
        QVERIFY(!t->slot(15)->dropHint()->isHidden());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(t->slot(15), &leave);
        QVERIFY(t->slot(15)->dropHint()->isHidden());
        // A slot that holds appointments shows no hint.
        dragEnter(t->slot(10), a);
        // Being dragged over and showing the hint are separate: slot 10 takes the first and leaves
        // out the second.
        QVERIFY(t->slot(10)->isDragOver());
        QVERIFY(t->slot(10)->dropHint()->isHidden());
    }

    void quickActions() {
        // Two hours apart with the same doctor, so both pass the conflict rule and can be saved.
        QVERIFY(stored(appointments().set(visit("open", QDateTime(QDate(2025, 3, 14), QTime(10, 0))))));
        QVERIFY(stored(appointments().set(visit("done", QDateTime(QDate(2025, 3, 14), QTime(12, 0)), true, "p2"))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->pickDay(QDate(2025, 3, 14));
        TimelineView* t = c->timeline();
        // A done appointment offers no button to mark it done, but its time can still be changed.
        QVERIFY(!t->blockOf("done")->markDoneButton());
        QVERIFY(t->blockOf("done")->changeTimeButton());
        // Dismissing the dialog changes nothing.
        _pickers->answer = std::nullopt;
        t->blockOf("open")->changeTimeButton()->click();
        QVERIFY(test::runQueued());
        // The picker opens on the appointment's present time, and this first call is the only one
        // so far.
        QCOMPARE(_pickers->asked, QList<QTime>{QTime(10, 0)});
        QCOMPARE(appointments().get("open")->date.time(), QTime(10, 0));
        _pickers->answer = QTime(16, 20);
        t->blockOf("open")->changeTimeButton()->click();
        QTRY_COMPARE(appointments().get("open")->date, QDateTime(QDate(2025, 3, 14), QTime(16, 20)));
        // Mark done without a treated tooth is refused and said.
        QTRY_VERIFY(t->blockOf("open"));
        t->blockOf("open")->markDoneButton()->click();
        QTRY_VERIFY(dialogText(screen->window()).endsWith(QString("Please document at least one treated tooth before marking this appointment as done.")));
        QVERIFY(!appointments().get("open")->isDone);
    }

    // A block measured at other widths first, or given another font,
    // measures and draws as one made for its last width and font: the text
    // kept for a width is never that of another.
    void aBlockDrawsAsAFreshOneAtItsLastWidthAndFont_data() {
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("biggerFont");
        const QString longNotes = QStringLiteral("Root canal on 36, second session, temporary filling replaced and the bite checked");
        QTest::newRow("short notes") << false << QStringLiteral("Check-up") << false << false;
        QTest::newRow("notes wrapping and cut") << false << longNotes << false << false;
        QTest::newRow("done, no quick tick") << true << longNotes << false << false;
        QTest::newRow("right to left") << false << longNotes << true << false;
        QTest::newRow("another font") << true << longNotes << false << true;
    }
    void aBlockDrawsAsAFreshOneAtItsLastWidthAndFont() {
        QFETCH(bool, done);
        QFETCH(QString, notes);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, biggerFont);
        Appointment a = visit("a1", QDateTime(kToday.addDays(1), QTime(10, 0)), done);
        // Both notes get the same text, so the row's text is what shows, whichever of the two a
        // block takes for its done state.
        a.preOpNotes = notes;
        a.postOpNotes = notes;
        keep(a);
        // A copy taken once, so that all blocks are made from equal data and any difference comes
        // from the block itself.
        const Appointment kept = *appointments().get("a1");
        // Declared before the blocks, which are given a pointer to it, so it is destroyed after
        // them.
        TimelineView timeline({}, {}, nullptr);
        auto made = [&] {
            auto block = std::make_unique<AppointmentBlock>(kept, &timeline);
            if (rightToLeft) block->setLayoutDirection(Qt::RightToLeft);
            return block;
        };
        QFont font = QApplication::font();
        // The size is read through QFontInfo, since a font set in points reports -1 as its pixel
        // size. One of 12 pixels becomes 18, enough to change where lines break.
        if (biggerFont) font.setPixelSize(QFontInfo(font).pixelSize() * 3 / 2);
        // A block made for one width and font, asked nothing else.
        auto freshAt = [&](int w) {
            auto block = made();
            block->setFont(font);
            block->resize(w, block->heightForWidth(w));
            return block;
        };
        // In no order, so a width next to the wanted one in the list is never close to it in size.
        // Text kept for the wrong width would break its lines elsewhere.
        const QList<int> widths{300, 180, 520, 240, 760, 410};
        auto used = made();
        // More widths than a block keeps, each drawn, then the font changed.
        for (int w : widths) {
            // grab() paints the block without a window, so drawing as well as measuring has taken
            // place at this width.
            used->resize(w, used->heightForWidth(w));
            (void)used->grab();
        }
        // Comes after all widths have been measured, so whatever was kept for the former font has
        // to be dropped. In the rows without a bigger font it is the application's font again.
        used->setFont(font);
        // The widths kept last asked first.
        for (auto w = widths.crbegin(); w != widths.crend(); ++w) {
            const auto fresh = freshAt(*w);
            QCOMPARE(used->heightForWidth(*w), fresh->heightForWidth(*w));
        }
        // Drawn at a width it was measured at before, among others.
        for (int w : {520, 180}) {
            used->resize(w, used->heightForWidth(w));
            const auto fresh = freshAt(w);
            // Compared ahead of the pictures, so a wrong measure is reported as a size and not as
            // two images that differ.
            QCOMPARE(used->sizeHint(), fresh->sizeHint());
            QCOMPARE(used->grab().toImage(), fresh->grab().toImage());
        }
    }

    void aShortPressOpensALongPressDrags() {
        // The program's timers hold a press half a second before it drags.
        QCOMPARE(intervalOf(Interval::longPress), std::chrono::milliseconds(500));
        auto timers = std::make_shared<test::HeldTimers>();
        // Put in before the screen is made, so the press timers land in the held ones and run only
        // when fired here. As a local it gives the program's timers back when the test ends.
        test::InstalledSeam<Timers> held(timersSeam(), timers);
        QVERIFY(stored(appointments().set(visit("a1", QDateTime(kToday.addDays(1), QTime(10, 0))))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->pickDay(kToday.addDays(1));
        TimelineView* t = c->timeline();
        int drags = 0;
        t->setDragRunner([&](QDrag&) { ++drags; });
        AppointmentBlock* block = t->blockOf("a1");
        const QPoint inside(block->width() / 3, block->height() - 8);
        QTest::mousePress(block, Qt::LeftButton, {}, inside);
        // The press starts one timer, and until that fires nobody can tell whether this is a click
        // or the start of a drag.
        QCOMPARE(timers->pending(Interval::longPress), 1);
        QTest::mouseRelease(block, Qt::LeftButton, {}, inside);
        QCOMPARE(_opened.size(), 1);
        QCOMPARE(_opened[0]->id, QString("a1"));
        // The release has ended the press, so firing now must find nothing to drag.
        timers->fire(Interval::longPress);
        QCOMPARE(drags, 0);
        QTest::mousePress(block, Qt::LeftButton, {}, inside);
        // Fired while the button is still down, which makes it a drag. The release after it must
        // not open the appointment, so the count stays at 1.
        timers->fire(Interval::longPress);
        QCOMPARE(drags, 1);
        QTest::mouseRelease(block, Qt::LeftButton, {}, inside);
        QCOMPARE(_opened.size(), 1);
    }

    // ---- the screen ----

    void doctorBoxNamesAndEnabledState() {
        // Names longer than 20 characters are cut to 17 and three dots: the one with 25 becomes
        // "Dr Abdelkader Ben..." and the next, with exactly 20, stays whole.
        Doctor longName;
        longName.id = "d2";
        longName.setTitle("Dr Abdelkader Benali-Long");  // 25 characters
        QCOMPARE(longName.title().size(), 25);
        QVERIFY(stored(doctors().set(longName)));
        Doctor twenty;
        twenty.id = "d3";
        twenty.setTitle("Dr Selma Bouzid Amir");
        QCOMPARE(twenty.title().size(), 20);
        QVERIFY(stored(doctors().set(twenty)));
        auto screen = show();
        QVERIFY(screen);
        QComboBox* box = screen->doctorBox();
        QCOMPARE(box->itemText(0), QString("All doctors"));
        // The entry for all doctors carries an empty id, which the tests also use to clear the
        // filter.
        QCOMPARE(box->itemData(0).toString(), QString());
        QCOMPARE(box->itemText(1), QString("Dr Salim"));
        QCOMPARE(box->itemText(2), QString("Dr Abdelkader Ben..."));
        QCOMPARE(box->itemText(3), QString("Dr Selma Bouzid Amir"));
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(box->isEnabled());
        // A doctor who sees only their own: disabled, on their own doctor.
        _user.install(test::FakeCurrentUser::ofDoctor("doctor", "d2"));
        localSettings().doctorsSeeOnlyOwn = true;
        localSettings().notifyAndPersist();
        appointments().updateDoctorFilter();
        QTRY_COMPARE(box->currentIndex(), 2);
        QVERIFY(!box->isEnabled());
        // Without a linked doctor: disabled on "All doctors".
        _user.install(test::FakeCurrentUser::ofDoctor("doctor", ""));
        appointments().updateDoctorFilter();
        QTRY_COMPARE(box->currentIndex(), 0);
        QVERIFY(!box->isEnabled());
        // An administrator on the same computer chooses freely.
        _user.install(test::FakeCurrentUser::ofDoctor("admin", ""));
        // The own-appointments setting is still on here, so it is the user's role that frees the
        // box.
        appointments().updateDoctorFilter();
        QTRY_VERIFY(box->isEnabled());
    }

    void doctorBoxNarrowsTheCalendar() {
        Doctor other;
        other.id = "d2";
        other.setTitle("Dr Other");
        QVERIFY(stored(doctors().set(other)));
        QVERIFY(stored(appointments().set(visit("mine", kNow.addSecs(3600)))));
        QVERIFY(stored(appointments().set(visit("theirs", kNow.addSecs(7200), false, "p2", "d2"))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        QCOMPARE(c->itemsForSelectedDay().size(), 2);
        QComboBox* box = screen->doctorBox();
        box->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit box->activated(2);
        QTRY_COMPARE(idsOf(c->itemsForSelectedDay()), QStringList{"theirs"});
        // That doctor archived: no entry chosen, the filter still holds.
        Doctor archived = *doctors().get("d2");
        // The box lists no archived doctors, so the filter's id has no entry and the index becomes
        // -1. The filter itself keeps the id and goes on narrowing the day.
        archived.archived = true;
        QVERIFY(stored(doctors().set(archived)));
        appointments().notify();
        QTRY_COMPARE(box->currentIndex(), -1);
        QCOMPARE(idsOf(c->itemsForSelectedDay()), QStringList{"theirs"});
        emit box->activated(0);
        QTRY_COMPARE(c->itemsForSelectedDay().size(), 2);
        // The filter belongs to the shared store and not to this screen, so it is cleared for the
        // tests that follow.
        appointments().doctorFilter.set(QString());
    }

    void firstWeekdayFollowsTheSetting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDate>("first");
        QTest::newRow("monday") << "monday" << QDate(2025, 3, 10);
        QTest::newRow("sunday") << "sunday" << QDate(2025, 3, 9);
        // A value that is no weekday name gives Monday, as any unmatched one does, and not the
        // default of Sunday.
        QTest::newRow("not a weekday name") << "Dimanche" << QDate(2025, 3, 10);
    }
    void firstWeekdayFollowsTheSetting() {
        QFETCH(QString, value);
        QFETCH(QDate, first);
        QVERIFY(stored(globalSettings().set(Setting(GlobalSettings::kStartDayOfWeek, value))));
        auto screen = show();
        QVERIFY(screen);
        QCOMPARE(cal(screen)->grid()->page().first, first);
        // Puts the default back, as other tests count on weeks that begin on Sunday.
        QVERIFY(stored(globalSettings().set(Setting(GlobalSettings::kStartDayOfWeek, "sunday"))));
    }

    void archiveSwitchAddsArchivedAppointmentsAtOnce() {
        Appointment a = visit("arch", kNow.addSecs(3600));
        // Saved like any other but left out of the day, since init turned the archive switch off.
        a.archived = true;
        QVERIFY(stored(appointments().set(a)));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        QVERIFY(c->itemsForDay(kToday).isEmpty());
        screen->archiveToggle()->click();
        QTRY_COMPARE(c->itemsForDay(kToday).size(), 1);
        QCOMPARE(c->itemsForSelectedDay().size(), 1);
        screen->archiveToggle()->click();
        QTRY_VERIFY(c->itemsForDay(kToday).isEmpty());
    }

    void addOpensANewAppointmentOnTheSelectedDay() {
        // The new appointment takes the time at which the screen opened, down to the minute:
        // 12:07:42.5 becomes 12:07. Set before show, as the selected moment is taken then.
        _clock->answer = [] { return QDateTime(kToday, QTime(12, 7, 42, 500)); };
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->addButton()->click();
        QCOMPARE(_opened.size(), 1);
        QVERIFY(_opened[0].has_value());
        QCOMPARE(_opened[0]->date, QDateTime(kToday, QTime(12, 7)));
        // Having no patient may show as no value or as an empty id; both are accepted.
        QVERIFY(!_opened[0]->patientID.has_value() || _opened[0]->patientID->isEmpty());
        // Opening does not save: the appointment has its id but is not in the store yet.
        QVERIFY(!appointments().has(_opened[0]->id));
        // A day picked in the grid: the same local time of that day.
        c->pickDay(QDate(2025, 3, 20));
        c->addButton()->click();
        QCOMPARE(_opened[1]->date, QDateTime(QDate(2025, 3, 20), QTime(12, 7)));
    }

    void twoTimelineEditsKeepTheCalendarsState() {
        // The only appointment, so neither of the two moves below can meet a conflict.
        QVERIFY(stored(appointments().set(visit("a1", QDateTime(kToday.addDays(2), QTime(10, 30))))));
        auto screen = show();
        QVERIFY(screen);
        WeekAgendaCalendar* c = cal(screen);
        c->setFormat(CalendarFormat::month);
        c->pickDay(kToday.addDays(2));
        c->setShowCompleted(false);
        c->dragDivider(30);
        c->endDividerDrag();
        // A copy of the state, while after below refers to the live one, so the two can differ if
        // an edit resets anything.
        const WeekAgendaCalendarState before = c->state();
        drop(c->timeline()->slot(11), *appointments().get("a1"));
        // Waits until the first move shows before making the second, which then starts from 11:30
        // and ends at 15:30.
        QTRY_COMPARE(c->timeline()->slot(11)->blocks().size(), 1);
        drop(c->timeline()->slot(15), *appointments().get("a1"));
        QTRY_COMPARE(c->timeline()->slot(15)->blocks().size(), 1);
        QCOMPARE(appointments().get("a1")->date.time(), QTime(15, 30));
        const WeekAgendaCalendarState& after = c->state();
        QCOMPARE(after.gridFormat, before.gridFormat);
        QCOMPARE(after.selectedDate, before.selectedDate);
        QCOMPARE(after.showCompleted, false);
        QCOMPARE(after.calendarHeightRatio, before.calendarHeightRatio);
        QCOMPARE(after.openedAt, before.openedAt);
    }
    // ---- the day buckets kept from one refresh to the next ----

    void dayBucketsTakeEachChange_data() {
        // Whether the calendar's doctor filter is on "d1" throughout, and whether
        // every appointment is filed anew.
        test::addAppointmentChangeRows<bool>("filtered", "filedAnew", {
            {"added", "add", false},
            {"added another day", "addElsewhere", false},
            {"moved to another day", "moveDay", false},
            {"moved to the time of another, kept in the store's order", "tie", false},
            {"another patient", "patient", false},
            {"to another doctor, filtered out", "doctorOut", true},
            {"to the filter's doctor, filtered in", "doctorIn", true},
            {"done", "done", false},
            {"archived", "archive", false},
            {"unarchived", "unarchive", false},
            {"deleted", "delete", false},
            {"a batch taken in silently", "batch", false},
            {"several changes before their notices arrive", "several", false},
            {"a reload naming nothing", "reload", false, true},
            {"every record replaced", "replaced", false, true},
            {"the archive switch", "switch", false, true},
            {"another user", "user", false, true},
        });
    }
    void dayBucketsTakeEachChange() {
        QFETCH(QString, change);
        QFETCH(bool, filtered);
        QFETCH(bool, filedAnew);
        // The filter comes on only with a user linked to a doctor and the setting together. With
        // it, b, which belongs to d2, starts out hidden.
        if (filtered) {
            _user.install(test::FakeCurrentUser::ofDoctor("doctor", "d1"));
            localSettings().doctorsSeeOnlyOwn = true;
            localSettings().notifyAndPersist();
            appointments().updateDoctorFilter();
        }
        ObservableDict<Appointment>& dict = appointments().observableDict;
        const QDateTime tomorrow = kNow.addDays(1);
        keep(visit("a", kNow.addSecs(-3600)));
        keep(visit("b", kNow.addSecs(3600), false, "p2", "d2"));
        keep(visit("c", kNow.addSecs(-7200), true));
        keep(visit("d", tomorrow));
        Appointment archived = visit("e", tomorrow.addSecs(600));
        archived.archived = true;
        keep(archived);
        keep(visit("f", kNow.addSecs(7200)));
        // The notices of the records just put in have to be gone first; otherwise the days would
        // begin with changes already waiting and the count of builds would not start from rest.
        QVERIFY(test::runQueued());
        // This one lives through the change. The one made after it, from the store as it then is,
        // serves as the standard to compare with.
        StoreCalendarDays kept(appointments());
        // The days shown before the change are filed; those months away
        // are filed only when read after it.
        kept.on(kToday);
        // The entries name the records put in above. In tie, f goes to 11:00, the very time of a,
        // so time cannot settle their order and the store has to.
        const test::ClinicChanges changes{
            .add = visit("n", kNow.addSecs(60)),
            .addElsewhere = visit("n", kNow.addDays(-1)),
            .moveDay = {"a", tomorrow.addSecs(-60)},
            .tie = {"f", kNow.addSecs(-3600)},
            .patient = {"a", QStringLiteral("p2")},
            .doctorOut = {"a", {QStringLiteral("d2")}},
            .doctorIn = {"b", {QStringLiteral("d2"), QStringLiteral("d1")}},
            .done = {"a", std::nullopt},
            .archive = "d",
            .unarchive = "e",
            .deleted = "a",
            .batch = {{"f", tomorrow}, visit("n", kNow.addSecs(60)), "a", "c"},
            .several = {visit("n", kNow.addSecs(60)), "a", "f"},
        };
        // The helper carries out the changes it knows and returns false for the rest, which are
        // made below. The empty branch is meant: there is nothing left to do then.
        if (test::makeAppointmentChange(change, changes, dict)) {
        } else if (change == "reload") {
            Appointment a = *appointments().find(QStringLiteral("a"));
            a.date = tomorrow;
            // Set silently, the new date is announced by no record's notice, and notifyView names
            // none either. The days cannot tell what moved, so they have to be filed from the
            // start.
            dict.silently([&] { dict.set(a); });
            dict.notifyView();
        } else if (change == "replaced") {
            dict.clear();
            dict.setAll(QList<Appointment>{visit("x", kNow), visit("y", tomorrow)});
        } else if (change == "switch") {
            showArchived().set(true);
        } else {
            // Reached by any name not handled above, so a mistyped row fails here and does not
            // pass as a change of user.
            QCOMPARE(change, QStringLiteral("user"));
            _user.install(test::FakeCurrentUser::ofDoctor("doctor", ""));
        }
        QVERIFY(test::runQueued());
        kept.update();
        const StoreCalendarDays fresh(appointments());
        // Two days either way takes in yesterday and tomorrow, where the changes put records, and
        // a day beyond on each side that should hold nothing new.
        for (int offset = -2; offset <= 2; ++offset) {
            const QDate day = kToday.addDays(offset);
            QCOMPARE(idsOf(kept.on(day)), idsOf(fresh.on(day)));
        }
        // Not read before the change, so this month is filed now and has to agree as well.
        const QDate later = kToday.addMonths(6);
        QCOMPARE(idsOf(kept.on(later)), idsOf(fresh.on(later)));
        // The first filing counts as one build. Staying at one shows that the change was worked
        // into the days already filed; going above it shows they were filed anew.
        QCOMPARE(kept.builds() > 1, filedAnew);
    }

    // Days read while a change is still on its way are filed from the store
    // as it is: a record moved to them is filed once, and where the change
    // puts it once it is heard.
    void dayBucketsFiledWhileAChangeIsOnItsWay() {
        QFETCH(int, daysAway);
        keep(visit("a", kNow));
        keep(visit("b", kNow.addSecs(600)));
        QVERIFY(test::runQueued());
        StoreCalendarDays kept(appointments());
        QCOMPARE(idsOf(kept.on(kToday)), QStringList({"a", "b"}));
        const QDateTime moved = kNow.addDays(daysAway);
        Appointment a = *appointments().find(QStringLiteral("a"));
        a.date = moved;
        // The store has the new date at once, while the notice waits in the queue. The days have
        // to cope with the two being apart.
        keep(a);
        // Not heard yet: still where it was filed.
        QCOMPARE(idsOf(kept.on(moved.date())), QStringList{});
        QCOMPARE(idsOf(kept.on(kToday)), QStringList({"a", "b"}));
        QVERIFY(test::runQueued());
        kept.update();
        const StoreCalendarDays fresh(appointments());
        for (const QDate day : {kToday, moved.date()}) QCOMPARE(idsOf(kept.on(day)), idsOf(fresh.on(day)));
        QCOMPARE(idsOf(kept.on(moved.date())), QStringList{"a"});
        // Neither the early reading nor the late notice led to filing everything again.
        QCOMPARE(kept.builds(), 1);
    }
    void dayBucketsFiledWhileAChangeIsOnItsWay_data() {
        QTest::addColumn<int>("daysAway");
        QTest::newRow("a day filed") << 1;
        QTest::newRow("months away") << 180;
    }

    // A refresh in which nothing changed files nothing.
    void dayBucketsStayWithoutChanges() {
        keep(visit("a", kNow));
        QVERIFY(test::runQueued());
        StoreCalendarDays kept(appointments());
        kept.update();
        // Checked after an update with nothing to take in, so the one build is the first.
        QCOMPARE(kept.builds(), 1);
        QCOMPARE(idsOf(kept.on(kToday)), QStringList{"a"});
    }

    // A store far longer than the stretches its dates are read in, with the
    // days interleaved and a few undated: each day holds its appointments
    // in the store's order, as a plain pass over the store has them.
    // The store as one list, and as read in runs: blocks of many sizes,
    // smaller and larger than the parts the days are filed in.
    void dayBucketsOfALongStoreKeepItsOrder_data() {
        QTest::addColumn<QList<int>>("blockSizes");
        QTest::newRow("one list") << QList<int>{};
        QTest::newRow("blocks of many sizes") << QList<int>{1, 512, 3, 9000, 17000, 700, 2, 5000};
    }
    void dayBucketsOfALongStoreKeepItsOrder() {
        QFETCH(QList<int>, blockSizes);
        QList<Appointment> many;
        for (int i = 0; i < 40000; ++i) {
            // The days go round from two before today to two after, so neighbours in the store
            // never share a day. The seconds taken off, at most 996, shuffle the times and leave
            // each visit on its day.
            Appointment a = visit(QStringLiteral("m%1").arg(i), kNow.addDays(i % 5 - 2).addSecs(-(i % 997)));
            // Nine of the 40000 lose their date: numbers 0, 4999 and so on up to 39992. An invalid
            // QDateTime gives a null QDate, and that is the day they are looked up under below.
            if (i % 4999 == 0) a.date = QDateTime();
            many.push_back(a);
        }
        if (blockSizes.isEmpty()) {
            appointments().observableDict.setAll(many);
        } else {
            // The sizes over and over, the last block what is left.
            std::vector<QList<Appointment>> blocks;
            for (qsizetype at = 0, n = 0; at < many.size(); ++n) {
                // The last block is cut to what is left. The sizes add up to 32218, so a second
                // round begins, and its fourth block takes 7266 in place of 9000, which makes 12
                // blocks.
                const qsizetype size = std::min<qsizetype>(blockSizes[n % blockSizes.size()], many.size() - at);
                blocks.push_back(many.mid(at, size));
                at += size;
            }
            appointments().observableDict.setAll(RecordMap<Appointment>::fromBlocks(std::move(blocks)));
            // Makes sure the store really is in many parts; if it had been joined into one, this
            // row would repeat the first.
            QVERIFY(appointments().records().blocks().size() > 8);
        }
        QVERIFY(test::runQueued());
        const StoreCalendarDays days(appointments());
        for (const QDate day : {kToday.addDays(-2), kToday, kToday.addDays(2), QDate()}) {
            QStringList plain;
            // Walks the store from front to back, so this list is in its order by nature and needs
            // no index to check the other against.
            appointments().records().forEach([&](const Appointment& a) {
                if (a.date.date() == day) plain << a.id;
            });
            // Without this, two empty lists would agree and the day would prove nothing.
            QVERIFY(!plain.isEmpty());
            QCOMPARE(idsOf(days.on(day)), plain);
        }
    }
};

KALVO_UI_TEST_MAIN(TestCalendarScreen)
#include "test_calendar_screen.moc"

// The calendar's rules without widgets: which days a page of each format
// shows for each first weekday (including months that start on each
// weekday), how the format button and swipes step through the formats,
// the status of an appointment, the filter chips, a day's badge, the first
// weekday setting and the day index.
#include <QTest>

#include "common_widgets/calendar_grid/calendar_page.h"
#include "features/appointments/appointment.h"
#include "features/calendar/appointment_status.h"
#include "features/calendar/calendar_day_index.h"
#include "features/calendar/starting_day.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/test_main.h"
#include "utils/colors.h"

using namespace kalvo;

// Mostly table-driven checks of plain calendar functions and value types: a slot ending in _data
// fills the rows, and the slot it is named after fetches one row and compares. The status, filter
// and badge rules get the present moment as an argument, taken from the fixed kNow, which is also
// installed as the program's clock for the whole class. The day index tests build their own lists
// and compare the ids that come back. These declarations let the enums travel through QVariant,
// which the columns and QFETCH need.
Q_DECLARE_METATYPE(kalvo::CalendarFormat)
Q_DECLARE_METATYPE(Qt::DayOfWeek)
Q_DECLARE_METATYPE(kalvo::AppointmentStatus)

namespace {

// The hour offsets in the rows count from this noon, so 24 hours back is 11 March at 12:00 and
// three hours back is still the same day.
const QDateTime kNow(QDate(2025, 3, 12), QTime(12, 0));

// Sets just the two fields that the status, filter and badge tests vary. There is no id, so tests
// that compare ids fill it in themselves.
Appointment at(const QDateTime& date, bool done = false) {
    Appointment a;
    a.date = date;
    a.isDone = done;
    return a;
}

}  // namespace

class TestCalendarRules : public QObject {
    Q_OBJECT

    std::shared_ptr<test::FakeClock> _clock = std::make_shared<test::FakeClock>(kNow);
    // Keeps the fixed clock installed from initTestCase until the test object is destroyed; no
    // test takes it out earlier.
    std::unique_ptr<test::InstalledSeam<Clock>> _clockSlot;

private slots:
    void initTestCase() { _clockSlot = std::make_unique<test::InstalledSeam<Clock>>(clockSeam(), _clock); }

    // Ten rows are written out by hand. Two loops then add 14 rows, seven first weekdays in two
    // formats, and 49 rows, seven months by seven first weekdays.
    void pageShowsWholeWeeks_data() {
        QTest::addColumn<CalendarFormat>("format");
        QTest::addColumn<QDate>("focused");
        QTest::addColumn<Qt::DayOfWeek>("firstDay");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // March 2025 begins on a Saturday and ends on a Monday.
        QTest::newRow("month, Sunday start") << CalendarFormat::month << QDate(2025, 3, 12) << Qt::Sunday
                                             << QDate(2025, 2, 23) << QDate(2025, 4, 5);
        QTest::newRow("month, Monday start") << CalendarFormat::month << QDate(2025, 3, 12) << Qt::Monday
                                             << QDate(2025, 2, 24) << QDate(2025, 4, 6);
        // March begins on a Saturday, so nothing of February shows. The focus is on the last day
        // of the month, and the page still runs on to Friday 4 April.
        QTest::newRow("month, Saturday start") << CalendarFormat::month << QDate(2025, 3, 31) << Qt::Saturday
                                               << QDate(2025, 3, 1) << QDate(2025, 4, 4);
        QTest::newRow("week, Sunday start") << CalendarFormat::week << QDate(2025, 3, 12) << Qt::Sunday
                                            << QDate(2025, 3, 9) << QDate(2025, 3, 15);
        QTest::newRow("week, Monday start") << CalendarFormat::week << QDate(2025, 3, 12) << Qt::Monday
                                            << QDate(2025, 3, 10) << QDate(2025, 3, 16);
        QTest::newRow("week, focused on the first day") << CalendarFormat::week << QDate(2025, 3, 10) << Qt::Monday
                                                        << QDate(2025, 3, 10) << QDate(2025, 3, 16);
        QTest::newRow("week, focused on the last day") << CalendarFormat::week << QDate(2025, 3, 16) << Qt::Monday
                                                       << QDate(2025, 3, 10) << QDate(2025, 3, 16);
        QTest::newRow("two weeks, Sunday start") << CalendarFormat::twoWeeks << QDate(2025, 3, 12) << Qt::Sunday
                                                 << QDate(2025, 3, 9) << QDate(2025, 3, 22);
        QTest::newRow("two weeks, Monday start") << CalendarFormat::twoWeeks << QDate(2025, 3, 12) << Qt::Monday
                                                 << QDate(2025, 3, 10) << QDate(2025, 3, 23);
        QTest::newRow("two weeks across a year") << CalendarFormat::twoWeeks << QDate(2025, 12, 30) << Qt::Monday
                                                 << QDate(2025, 12, 29) << QDate(2026, 1, 11);
        // Week and two weeks around Wednesday 12 March 2025, for each start.
        const QList<std::pair<Qt::DayOfWeek, QDate>> weekStarts{
            {Qt::Monday, QDate(2025, 3, 10)},  {Qt::Tuesday, QDate(2025, 3, 11)}, {Qt::Wednesday, QDate(2025, 3, 12)},
            {Qt::Thursday, QDate(2025, 3, 6)}, {Qt::Friday, QDate(2025, 3, 7)},   {Qt::Saturday, QDate(2025, 3, 8)},
            {Qt::Sunday, QDate(2025, 3, 9)}};
        // A first weekday later in the week than Wednesday reaches back into the week before:
        // Thursday gives 6 March. The last day belongs to the page, so it lies 6 or 13 days after
        // the first, not 7 or 14.
        for (const auto& [start, first] : weekStarts) {
            QTest::addRow("week from weekday %d", int(start))
                << CalendarFormat::week << QDate(2025, 3, 12) << start << first << first.addDays(6);
            QTest::addRow("two weeks from weekday %d", int(start))
                << CalendarFormat::twoWeeks << QDate(2025, 3, 12) << start << first << first.addDays(13);
        }
        // A month whose first day falls on each weekday, for each start.
        const QList<QDate> firsts{QDate(2025, 9, 1), QDate(2025, 4, 1), QDate(2025, 1, 1), QDate(2025, 5, 1),
                                  QDate(2025, 8, 1), QDate(2025, 2, 1), QDate(2025, 6, 1)};
        // Ordered by the weekday the month begins on, from Monday 1 September to Sunday 1 June.
        // February 2025 begins on a Saturday and has 28 days, so with a Saturday start its page is
        // exactly four weeks.
        for (const QDate& first : firsts) {
            for (int start = 1; start <= 7; ++start) {
                // Days of the previous month shown before the 1st. Thursday 1 May (4) with a
                // Sunday start (7) gives (4 - 7 + 7) % 7 = 4, so the page begins on 27 April. The
                // added 7 matters because % in C++ keeps the sign of a negative left side.
                const int back = (first.dayOfWeek() - start + 7) % 7;
                const QDate monthEnd = first.addDays(first.daysInMonth() - 1);
                // Days of the next month shown after the end. The last column is start + 6, so for
                // Saturday 31 May (6) with a Sunday start (7) it is (13 - 6) % 7 = 0 and the page
                // ends with the month.
                const int forward = (start + 6 - monthEnd.dayOfWeek()) % 7;
                // The focus is the 10th, a day inside the month, so the page has to find the
                // month's first day by itself.
                QTest::addRow("month starting %s, week from %d", qPrintable(first.toString("ddd")), start)
                    << CalendarFormat::month << first.addDays(9) << Qt::DayOfWeek(start) << first.addDays(-back)
                    << monthEnd.addDays(forward);
            }
        }
    }
    void pageShowsWholeWeeks() {
        QFETCH(CalendarFormat, format);
        QFETCH(QDate, focused);
        QFETCH(Qt::DayOfWeek, firstDay);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const CalendarPage page = calendarPage(format, focused, firstDay);
        QCOMPARE(page.first, first);
        QCOMPARE(page.last, last);
        // From here on the checks do not depend on the row's dates: they hold for a page of any
        // format.
        QCOMPARE(page.first.dayOfWeek(), int(firstDay));
        // Both ends count: 9 to 15 March has to be 7 days. A plain difference of the dates would
        // give 6 and fail here.
        QCOMPARE(page.days() % 7, 0);
        QCOMPARE(page.rows, page.days() / 7);
        QVERIFY(page.contains(focused));
    }

    void pagesTurnByTheirLength() {
        // February has no 31st, so the focus falls back to the last day of that month and does not
        // run over into March.
        QCOMPARE(shiftedFocus(CalendarFormat::month, QDate(2025, 1, 31), 1), QDate(2025, 2, 28));
        QCOMPARE(shiftedFocus(CalendarFormat::month, QDate(2025, 3, 12), -1), QDate(2025, 2, 12));
        // A page of two weeks moves by 14 days, so the focus keeps its weekday.
        QCOMPARE(shiftedFocus(CalendarFormat::twoWeeks, QDate(2025, 3, 12), 1), QDate(2025, 3, 26));
        QCOMPARE(shiftedFocus(CalendarFormat::week, QDate(2025, 3, 12), -1), QDate(2025, 3, 5));
    }

    void formatButtonCyclesAndSwipesStopAtTheEnds() {
        // The order of this list is what both ways of stepping follow. next wraps from the last
        // entry to the first, while stepped stops at either end and returns the format it was
        // given.
        const CalendarFormats formats({CalendarFormat::twoWeeks, CalendarFormat::month, CalendarFormat::week});
        QCOMPARE(formats.next(CalendarFormat::week), CalendarFormat::twoWeeks);
        QCOMPARE(formats.next(CalendarFormat::twoWeeks), CalendarFormat::month);
        QCOMPARE(formats.next(CalendarFormat::month), CalendarFormat::week);
        // Upwards (+1) towards week, downwards (-1) towards two weeks, no wrap.
        QCOMPARE(formats.stepped(CalendarFormat::month, 1), CalendarFormat::week);
        QCOMPARE(formats.stepped(CalendarFormat::week, 1), CalendarFormat::week);
        QCOMPARE(formats.stepped(CalendarFormat::month, -1), CalendarFormat::twoWeeks);
        QCOMPARE(formats.stepped(CalendarFormat::twoWeeks, -1), CalendarFormat::twoWeeks);
    }

    void status_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("done");
        QTest::addColumn<AppointmentStatus>("status");
        // The colours are ARGB values with full alpha. Their u suffix makes them unsigned, which
        // is the type of QRgb; a cell of another type would not fit the column.
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("not done, due 25 hours ago") << kNow.addSecs(-25 * 3600) << false << AppointmentStatus::missed << 0xFFE81123u;
        // The limit itself counts as missed: at exactly 24 hours the status has already changed,
        // while the row at 23 hours is still pending.
        QTest::newRow("not done, due exactly a day ago") << kNow.addSecs(-24 * 3600) << false << AppointmentStatus::missed << 0xFFE81123u;
        QTest::newRow("not done, due 23 hours ago") << kNow.addSecs(-23 * 3600) << false << AppointmentStatus::pending << 0xFFF7630Cu;
        QTest::newRow("not done, due 3 hours ago") << kNow.addSecs(-3 * 3600) << false << AppointmentStatus::pending << 0xFFF7630Cu;
        // Done outweighs the date: this row lies in the past and the next in the future, and both
        // are completed.
        QTest::newRow("done, last week") << kNow.addDays(-7) << true << AppointmentStatus::completed << 0xFF107C10u;
        QTest::newRow("done, tomorrow") << kNow.addDays(1) << true << AppointmentStatus::completed << 0xFF107C10u;
        QTest::newRow("not done, tomorrow") << kNow.addDays(1) << false << AppointmentStatus::upcoming << 0xFF0078D4u;
    }
    void status() {
        QFETCH(QDateTime, date);
        QFETCH(bool, done);
        QFETCH(AppointmentStatus, status);
        QFETCH(QRgb, colour);
        const AppointmentStatus s = appointmentStatus(at(date, done), kNow.toMSecsSinceEpoch());
        QCOMPARE(s, status);
        QCOMPARE(statusColor(s).rgba(), colour);
    }

    void filterChips_data() {
        QTest::addColumn<bool>("upcoming");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("missed");
        // What passes of: upcoming, completed (done tomorrow), pending, missed.
        QTest::addColumn<QString>("passing");
        // QTest stores a plain string literal as a QString, so these cells fit the QString column.
        QTest::newRow("all on") << true << true << true << "UCPM";
        QTest::newRow("upcoming only") << true << false << false << "U";
        QTest::newRow("completed only") << false << true << false << "C";
        // Pending has no chip of its own and goes with missed, which is why P and M appear
        // together in the rows that have either.
        QTest::newRow("missed only (with pending)") << false << false << true << "PM";
        QTest::newRow("upcoming and completed") << true << true << false << "UC";
        QTest::newRow("upcoming and missed") << true << false << true << "UPM";
        QTest::newRow("completed and missed") << false << true << true << "CPM";
        QTest::newRow("all off") << false << false << false << "";
    }
    void filterChips() {
        QFETCH(bool, upcoming);
        QFETCH(bool, completed);
        QFETCH(bool, missed);
        QFETCH(QString, passing);
        const StatusFilter filter{upcoming, completed, missed};
        const qint64 now = kNow.toMSecsSinceEpoch();
        QString out;
        // The letters are added in the fixed order U, C, P, M, so the expected strings have to be
        // written in that order too. The missed one is 48 hours old, well past the limit of a day.
        if (filter.passes(at(kNow.addDays(1)), now)) out += 'U';
        if (filter.passes(at(kNow.addDays(1), true), now)) out += 'C';
        if (filter.passes(at(kNow.addSecs(-3 * 3600)), now)) out += 'P';
        if (filter.passes(at(kNow.addDays(-2)), now)) out += 'M';
        QCOMPARE(out, passing);
    }

    void dayBadge_data() {
        QTest::addColumn<int>("missed");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("upcoming");
        QTest::addColumn<QRgb>("colour");
        // The kind decides the colour and the number does not: one missed outweighs five upcoming.
        // The rows together give the order missed, pending, completed, upcoming.
        QTest::newRow("one missed, five upcoming") << 1 << 0 << 0 << 5 << 0xFFE81123u;
        QTest::newRow("pending and done") << 0 << 1 << 2 << 0 << 0xFFF7630Cu;
        QTest::newRow("missed beats pending") << 1 << 2 << 0 << 0 << 0xFFE81123u;
        QTest::newRow("done only") << 0 << 0 << 3 << 0 << 0xFF107C10u;
        QTest::newRow("done and upcoming") << 0 << 0 << 1 << 1 << 0xFF107C10u;
        QTest::newRow("upcoming only") << 0 << 0 << 0 << 2 << 0xFF0078D4u;
    }
    void dayBadge() {
        QFETCH(int, missed);
        QFETCH(int, pending);
        QFETCH(int, completed);
        QFETCH(int, upcoming);
        QFETCH(QRgb, colour);
        const qint64 now = kNow.toMSecsSinceEpoch();
        // The counts of the row are turned into real appointments whose dates give the wanted
        // status, so the badge has to work out each status from the date and the moment passed in.
        DayBadge badge;
        for (int i = 0; i < missed; ++i) badge.add(at(kNow.addDays(-2)), now);
        for (int i = 0; i < pending; ++i) badge.add(at(kNow.addSecs(-3600)), now);
        for (int i = 0; i < completed; ++i) badge.add(at(kNow.addDays(-1), true), now);
        for (int i = 0; i < upcoming; ++i) badge.add(at(kNow.addSecs(3600)), now);
        // The upcoming ones are compared only through the total and, where nothing else is
        // present, through the colour.
        QCOMPARE(badge.total, missed + pending + completed + upcoming);
        QCOMPARE(badge.missed, missed);
        QCOMPARE(badge.pending, pending);
        QCOMPARE(badge.completed, completed);
        QCOMPARE(badge.primaryColor().rgba(), colour);
        // rgb() leaves the alpha out, so this compares the colour alone; the alpha of 0.8 is
        // checked on the next line with QCOMPARE's tolerance for floats.
        QCOMPARE(badge.secondaryColor().rgb(), badge.primaryColor().rgb());
        QCOMPARE(badge.secondaryColor().alphaF(), 0.8f);
    }

    void startingDaySetting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Qt::DayOfWeek>("day");
        QTest::newRow("monday") << "monday" << Qt::Monday;
        QTest::newRow("sunday (the default)") << "sunday" << Qt::Sunday;
        QTest::newRow("saturday") << "saturday" << Qt::Saturday;
        // The name has to match exactly, in lower case and without blanks. The values here that do
        // not match, the empty one included, give Monday and not the setting's default of Sunday.
        QTest::newRow("capitalised") << "Sunday" << Qt::Monday;
        QTest::newRow("blank around") << " sunday" << Qt::Monday;
        QTest::newRow("no weekday") << "funday" << Qt::Monday;
        QTest::newRow("empty") << "" << Qt::Monday;
    }
    void startingDaySetting() {
        QFETCH(QString, value);
        QFETCH(Qt::DayOfWeek, day);
        QCOMPARE(startingDayFromSetting(value), day);
    }

    void dayIndexKeepsTheListOrder() {
        QList<Appointment> items;
        // Out of time order on purpose: an index that sorted by time would give 9, 11, 14 and
        // fail.
        for (int hour : {14, 9, 11}) {
            Appointment a = at(QDateTime(QDate(2025, 3, 5), QTime(hour, 0)));
            a.id = QString::number(hour);
            items.push_back(a);
        }
        // Midnight is the first moment of the 6th, so it must not be filed under the 5th.
        items.push_back(at(QDateTime(QDate(2025, 3, 6), QTime(0, 0))));
        const CalendarDayIndex index(items);
        QStringList ids;
        for (const Appointment* a : index.on(QDate(2025, 3, 5))) ids << a->id;
        QCOMPARE(ids, QStringList({"14", "9", "11"}));
        QCOMPARE(index.on(QDate(2025, 3, 6)).size(), 1);
        QVERIFY(index.on(QDate(2025, 3, 7)).isEmpty());
    }

    // Days that come back after others, as a list not in date order has
    // them: each day still holds all of its appointments, in list order.
    void dayIndexGathersADayThatComesBack() {
        QList<Appointment> items;
        const QList<std::pair<QString, QDateTime>> list = {
            {"a", QDateTime(QDate(2025, 3, 5), QTime(14, 0))}, {"b", QDateTime(QDate(2025, 3, 6), QTime(8, 0))},
            {"c", QDateTime(QDate(2025, 3, 5), QTime(9, 0))},  {"d", QDateTime(QDate(2025, 3, 7), QTime(10, 0))},
            {"e", QDateTime(QDate(2025, 3, 6), QTime(7, 0))},  {"f", QDateTime(QDate(2025, 3, 5), QTime(11, 0))},
            {"g", QDateTime(QDate(2025, 3, 5), QTime(23, 59))}};
        // The list goes back to the 5th twice, first for c and then for the pair f and g, and to
        // the 6th once for e.
        for (const auto& [id, date] : list) {
            Appointment a = at(date);
            a.id = id;
            items.push_back(a);
        }
        const CalendarDayIndex index(items);
        auto idsOn = [&index](QDate day) {
            QStringList ids;
            for (const Appointment* a : index.on(day)) ids << a->id;
            return ids;
        };
        // g, at 23:59, still belongs to the 5th.
        QCOMPARE(idsOn(QDate(2025, 3, 5)), QStringList({"a", "c", "f", "g"}));
        QCOMPARE(idsOn(QDate(2025, 3, 6)), QStringList({"b", "e"}));
        QCOMPARE(idsOn(QDate(2025, 3, 7)), QStringList({"d"}));
        QVERIFY(idsOn(QDate(2025, 3, 8)).isEmpty());
    }
};

KALVO_CORE_TEST_MAIN(TestCalendarRules)
#include "test_calendar_rules.moc"

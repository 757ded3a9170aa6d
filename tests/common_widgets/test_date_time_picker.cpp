// Date and time picker with recording dialogs: what a dismissal reports,
// that a picked day arrives as that local day at midnight, and the range of
// days offered around the moment of the click; the standard dialogs' first
// weekday and their height.
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "common_widgets/acrylic_button.h"
#include "common_widgets/inputs/date_time_picker.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/inputs/picker_dialogs.h"
#include "common_widgets/inputs/standard_picker_dialogs.h"
#include "support/fake_clock.h"
#include "support/fake_picker_dialogs.h"
#include "support/installed_seam.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

using test::RecordingDialogs;

// The seconds and milliseconds are not zero on purpose of the checks: a report of 14:30:00 can be
// told from this value passed through untouched. With no time zone given, the value is in local
// time.
const QDateTime kValue(QDate(2024, 2, 5), QTime(14, 30, 45, 123));

}  // namespace

// Most tests run one round: build a picker from parameters(), set an answer on the recording
// dialogs or leave it unset for a dismissal, call pick(), wait for it to settle, then compare the
// reports with the arguments the dialogs recorded. init() makes new recording dialogs for each
// test, so answers and call counts start afresh. The two tests on the standard dialogs build
// StandardPickerDialogs directly and find the real dialog among the host's children.
class TestDateTimePicker : public QObject {
    Q_OBJECT
    std::shared_ptr<RecordingDialogs> _dialogs;
    std::optional<test::InstalledSeam<PickerDialogs>> _installedDialogs;
    // Only the range test fills this. The reset in cleanup() does nothing while it is empty.
    std::optional<test::InstalledSeam<Clock>> _clock;

    // The callback keeps the bare pointer to the list, so the list must outlive the picker. The
    // tests declare it first, which means it is destroyed last.
    DateTimePicker::Parameters parameters(bool time, QList<QDateTime>* reports) {
        return {kValue, time, time ? "hh:mm a" : "d MMMM yyyy", "Change", "calendar",
                [reports](const QDateTime& v) { reports->append(v); }, "fieldAppointmentDate"};
    }

private slots:
    void init() {
        _dialogs = std::make_shared<RecordingDialogs>();
        _installedDialogs.emplace(pickerDialogsSeam(), _dialogs);
    }
    // Qt Test runs this after a failed test too. A failed QCOMPARE returns from the test at once,
    // so the seams are given back here and not at the end of a test body.
    void cleanup() {
        _installedDialogs.reset();
        _clock.reset();
    }

    void showsTheValueInItsPattern() {
        QList<QDateTime> reports;
        DateTimePicker date(parameters(false, &reports));
        QCOMPARE(date.shownText(), QString("5 February 2024"));
        QCOMPARE(date.objectName(), QString("fieldAppointmentDate"));
        // The same 14:30 reads as 02:30 PM, because the "a" in the pattern turns "hh" into the
        // twelve-hour clock.
        DateTimePicker time(parameters(true, &reports));
        QCOMPARE(time.shownText(), QString("02:30 PM"));
    }

    void dismissalStillReports_data() {
        QTest::addColumn<bool>("pickTime");
        QTest::addColumn<QDateTime>("reported");
        // The time dialog falls back to the initial hour and minute, seconds dropped.
        QTest::newRow("time") << true << QDateTime(QDate(2024, 2, 5), QTime(14, 30));
        // A dismissed date dialog keeps the whole value, 14:30:45.123 included; only a day that
        // was really picked is moved to midnight.
        QTest::newRow("date") << false << kValue;
    }
    void dismissalStillReports() {
        QFETCH(bool, pickTime);
        QFETCH(QDateTime, reported);
        QList<QDateTime> reports;
        // No answer is set on the recording dialogs here, and that is what stands for a dismissal.
        DateTimePicker picker(parameters(pickTime, &reports));
        QVERIFY(test::waitSettled(picker.pick()));
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0], reported);
        QCOMPARE(picker.value(), reported);
        if (pickTime) QCOMPARE(_dialogs->initialTime, QTime(14, 30));
    }

    void aPickedDayArrivesAsThatLocalDayAtMidnight() {
        _dialogs->dateAnswer = QDate(2024, 3, 31);
        QList<QDateTime> reports;
        // The callback goes into the parameters before the picker exists, so it reaches the picker
        // through this pointer. It is set before pick(), the call that leads to the report.
        DateTimePicker* seen = nullptr;
        QDateTime shownWhenReported;
        auto p = parameters(false, &reports);
        p.onChange = [&](const QDateTime& v) {
            reports << v;
            shownWhenReported = seen->value();
        };
        DateTimePicker picker(p);
        seen = &picker;
        QVERIFY(test::waitSettled(picker.pick()));
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].date(), QDate(2024, 3, 31));
        QCOMPARE(reports[0].time(), QTime(0, 0));
        // QDateTime compares moments in time, so equal values can still differ in their time spec.
        // It needs a check of its own.
        QCOMPARE(reports[0].timeSpec(), Qt::LocalTime);
        // The owner hears of the pick before the control takes it.
        QCOMPARE(shownWhenReported, kValue);
        QCOMPARE(picker.shownText(), QString("31 March 2024"));
        QCOMPARE(_dialogs->initialDate, kValue.date());
    }

    void aPickedTimeKeepsThePickersOwnDate() {
        _dialogs->timeAnswer = QTime(9, 5, 33);
        QList<QDateTime> reports;
        DateTimePicker picker(parameters(true, &reports));
        QVERIFY(test::waitSettled(picker.pick()));
        // The answer 9:05:33 arrives as 9:05:00 on 5 February, the day the picker already held.
        // value(0) gives an invalid date and time for an empty list, so a missing report fails the
        // comparison instead of reading out of range.
        QCOMPARE(reports.value(0), QDateTime(QDate(2024, 2, 5), QTime(9, 5)));
        QCOMPARE(picker.shownText(), QString("09:05 AM"));
    }

    void theRangeIsCentredOnTheClick() {
        QDateTime now(QDate(2030, 6, 15), QTime(23, 50));
        // The clock reads the local variable by reference, so changing the variable moves the
        // clock with no new installation.
        _clock.emplace(clockSeam(), std::make_shared<test::FakeClock>(std::function<QDateTime()>([&now] { return now; })));
        QList<QDateTime> reports;
        DateTimePicker picker(parameters(false, &reports));
        QVERIFY(test::waitSettled(picker.pick()));
        QCOMPARE(_dialogs->first, QDate(2030, 6, 15).addDays(-9999));
        QCOMPARE(_dialogs->last, QDate(2030, 6, 15).addDays(9999));
        // The same picker is used again a day later. A range worked out once, when the picker was
        // built, would still be centred on 15 June and fail the next two checks.
        now = now.addDays(1);
        QVERIFY(test::waitSettled(picker.pick()));
        QCOMPARE(_dialogs->first, QDate(2030, 6, 16).addDays(-9999));
        QCOMPARE(_dialogs->last, QDate(2030, 6, 16).addDays(9999));
    }

    void aClickAnywhereOpensTheDialog() {
        QList<QDateTime> reports;
        DateTimePicker picker(parameters(false, &reports));
        picker.resize(300, 40);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // This click goes to the picker itself, the next one to the button inside it. The reports
        // are awaited because they may come after the click has returned.
        QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(150, 20));
        QTRY_COMPARE(reports.size(), 1);
        QTest::mouseClick(picker.button()->button(), Qt::LeftButton);
        QTRY_COMPARE(reports.size(), 2);
        // Two clicks give exactly two date dialogs, so a click on the inner button does not open a
        // second one through the picker around it.
        QCOMPARE(_dialogs->dateCalls, 2);
        QCOMPARE(_dialogs->timeCalls, 0);
    }

    // The standard date dialog starts its weeks on the day it is given (the
    // clinic's), and is no taller than its calendar and buttons need.
    void theDateDialogStartsWeeksOnTheGivenDay() {
        QWidget host;
        host.resize(700, 560);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        StandardPickerDialogs dialogs([] { return Qt::Saturday; });
        auto picked = dialogs.pickDate(&host, QDate(2024, 3, 14), QDate(2000, 1, 1), QDate(2040, 1, 1));
        ContentDialog* dialog = nullptr;
        // The macro evaluates the whole expression again on each try, so the search is repeated
        // until the dialog exists and is visible. The null check comes first and guards
        // isVisible().
        QTRY_VERIFY((dialog = host.findChild<ContentDialog*>(QStringLiteral("datePickerDialog"))) && dialog->isVisible());
        auto* calendar = dialog->findChild<QCalendarWidget*>(QStringLiteral("datePickerCalendar"));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Saturday);
        // The dialog is closed and its result awaited while the host still exists, so nothing is
        // left pending when the host is destroyed.
        dialog->closeWith(QDialog::Rejected);
        QTRY_VERIFY(picked.isSettled());
    }

    // Neither dialog has a title: the calendar or the time field starts at
    // the card's padding and the buttons follow it, with no empty band.
    void thePickerDialogsHoldNoEmptyBand_data() {
        QTest::addColumn<bool>("pickTime");
        QTest::addColumn<QSize>("window");
        // Three window sizes with two dialogs each make six rows.
        for (const QSize window : {QSize(1280, 720), QSize(900, 700), QSize(600, 800)}) {
            const QByteArray size = QByteArray::number(window.width()) + "x" + QByteArray::number(window.height());
            QTest::newRow("date, " + size) << false << window;
            QTest::newRow("time, " + size) << true << window;
        }
    }
    void thePickerDialogsHoldNoEmptyBand() {
        QFETCH(bool, pickTime);
        QFETCH(QSize, window);
        QWidget host;
        host.resize(window);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        StandardPickerDialogs dialogs;
        // The two dialogs deliver different value types. Dropping the value gives both branches
        // the type Pending<void>, so one variable can hold either.
        const Pending<void> picked =
            pickTime ? dialogs.pickTime(&host, QTime(10, 30)).discardValue()
                     : dialogs.pickDate(&host, QDate(2024, 3, 14), QDate(2000, 1, 1), QDate(2040, 1, 1)).discardValue();
        const QString name = pickTime ? QStringLiteral("timePickerDialog") : QStringLiteral("datePickerDialog");
        ContentDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = host.findChild<ContentDialog*>(name)) && dialog->isVisible());
        QWidget* content = dialog->content();
        QVERIFY(content);
        const QList<QWidget*> actions = dialog->actionWidgets();
        QVERIFY(!actions.isEmpty());
        // The card is found by walking up from the first button: its parent is the bar, and the
        // bar's parent is the card. Content and bar are then measured in the card's coordinates,
        // so this nesting must hold.
        QWidget* bar = actions.front()->parentWidget();
        QWidget* card = bar->parentWidget();
        const QRect shown(content->mapTo(card, QPoint(0, 0)), content->size());
        const int padding = 24;
        QVERIFY2(shown.top() <= padding, qPrintable(QString::number(shown.top())));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. Content from 24
        // with a height of 100 has its bottom at 123; a bar at 148 then leaves a gap of 148 - 123
        // - 1 = 24, which just passes.
        QVERIFY2(bar->y() - shown.bottom() - 1 <= padding, qPrintable(QString::number(bar->y() - shown.bottom() - 1)));
        // The field is as tall as it wants, no taller.
        if (pickTime) QCOMPARE(content->height(), content->sizeHint().height());
        dialog->closeWith(QDialog::Rejected);
        QTRY_VERIFY(picked.isSettled());
    }
};

KALVO_UI_TEST_MAIN(TestDateTimePicker)
#include "test_date_time_picker.moc"

// Not a test: starts the whole program over a folder of its own with a fake
// administrator logged in and a week of appointments around today, opens
// the calendar and saves pictures of the week, two-week and month formats
// with the day timeline, and of the day list, for a person to look at.
// With "drag" it also drags a block of the timeline to another hour with
// the real pointer (xdotool under Xvfb), saves the screen while the block
// is held over an empty hour, and reports whether the drop was saved.
// With "narrow" it saves the week in a narrow window instead, where the
// chips and the legend wrap. Arguments: folder [ar] [drag] [narrow].
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "common_widgets/calendar_grid/calendar_grid.h"
#include "features/appointments/appointments.h"
#include "features/calendar/appointment_block.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/timeline_slot.h"
#include "features/calendar/timeline_view.h"
#include "features/calendar/week_agenda_calendar.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"
#include "support/screenshot_program.h"
#include "utils/clock.h"

using namespace kalvo;

using test::pause;
using test::settled;

namespace {

bool seed(bool arabic) {
    const QStringList doctorNames = arabic ? QStringList{"د. سليم", "د. نادية"} : QStringList{"Dr Salim", "Dr Nadia"};
    for (int i = 0; i < doctorNames.size(); ++i) {
        Doctor d;
        d.id = QStringLiteral("d%1").arg(i + 1);
        d.setTitle(doctorNames[i]);
        if (!settled(doctors().set(d))) return false;
    }
    const QStringList names = arabic ? QStringList{"أمينة حداد", "كارل فيبر", "لينا مورو", "عمر خليل", "سارة لوبيز", "يوسف بن علي"}
                                     : QStringList{"Amina Haddad", "Karl Weber", "Lina Moreau", "Omar Khalil", "Sara Lopez", "Youssef Benali"};
    for (int i = 0; i < names.size(); ++i) {
        Patient p;
        p.id = QStringLiteral("p%1").arg(i + 1);
        p.setTitle(names[i]);
        if (!settled(patients().set(p))) return false;
    }
    const QDate today = clock::now().date();
    struct Visit {
        int day;
        int hour;
        int minute;
        int patient;
        int doctor;
        bool done;
        double price;
        const char* notes;
        const char* notesAr;
    };
    const QList<Visit> visits{
        {-2, 9, 30, 1, 1, true, 100, "Scaling", "تنظيف الجير"},
        {-2, 11, 0, 2, 2, false, 0, "Check-up", "فحص"},
        {-1, 10, 15, 3, 1, true, 60, "Filling on 36", "حشوة على 36"},
        {-1, 15, 0, 4, 2, false, 0, "Extraction 48", "خلع 48"},
        {0, 8, 0, 5, 1, true, 80, "Root canal, first session", "علاج عصب، الجلسة الأولى"},
        {0, 9, 15, 6, 2, false, 0, "Crown fitting", "تركيب تاج"},
        {1, 9, 30, 1, 1, false, 120, "Root canal, second session", "علاج عصب، الجلسة الثانية"},
        {1, 11, 45, 2, 2, false, 0, "Whitening", "تبييض"},
        {1, 14, 45, 3, 1, false, 1200, "Implant consultation", "استشارة زراعة"},
        {1, 16, 0, 4, 2, false, 0, "Orthodontic review", "مراجعة تقويم"},
        {2, 10, 0, 5, 1, false, 0, "Cleaning", "تنظيف"},
        {4, 13, 30, 6, 2, false, 0, "Check-up", "فحص"},
        {6, 9, 0, 1, 2, false, 0, "Follow-up", "متابعة"},
        {9, 10, 30, 2, 1, false, 0, "Bridge", "جسر"},
        {15, 12, 0, 3, 1, false, 0, "Check-up", "فحص"},
    };
    int n = 0;
    for (const Visit& v : visits) {
        Appointment a;
        a.id = QStringLiteral("v%1").arg(++n);
        a.patientID = QStringLiteral("p%1").arg(v.patient);
        a.operatorsIDs = {QStringLiteral("d%1").arg(v.doctor)};
        a.date = QDateTime(today.addDays(v.day), QTime(v.hour, v.minute));
        a.isDone = v.done;
        a.price = v.price;
        a.preOpNotes = arabic ? QString::fromUtf8(v.notesAr) : QString::fromLatin1(v.notes);
        if (v.done) a.toothEntries = {AppointmentToothEntry(QStringLiteral("36"), QStringLiteral("filling"))};
        // Past visits that are not done cannot be saved through the rules;
        // their rows are written as they are.
        if (!settled(a.isDone || a.date > clock::now() ? appointments().set(a) : appointments().saveToDatabase(a)))
            return false;
    }
    return true;
}

// Drags the block to the slot with the real pointer; takes the screen
// while the block is held over the slot.
bool realDrag(QWidget* block, QWidget* slot, const QString& shot) {
    const QPoint from = block->mapToGlobal(QPoint(block->width() / 3, block->height() - 10));
    // Beside the hint, so the picture shows both.
    const QPoint to = slot->mapToGlobal(QPoint(slot->width() / 4, slot->height() / 2));
    QStringList steps;
    steps << QStringLiteral("xdotool mousemove %1 %2 mousedown 1").arg(from.x()).arg(from.y()) << "sleep 0.9";
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        steps << QStringLiteral("xdotool mousemove %1 %2").arg(p.x()).arg(p.y()) << "sleep 0.08";
    }
    steps << "sleep 0.6" << QStringLiteral("import -window root '%1'").arg(shot) << "sleep 0.2"
          << QStringLiteral("xdotool mouseup 1");
    QProcess driver;
    driver.start(QStringLiteral("sh"), {QStringLiteral("-c"), steps.join(QStringLiteral("; "))});
    if (!driver.waitForStarted()) return false;
    // The drag's own loop runs inside the block's long press; keep serving
    // events until the driver is done.
    while (driver.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return driver.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    const bool drag = args.contains("drag");
    const bool narrow = args.contains("narrow");
    test::ScreenshotProgram program(args);
    if (!program.start()) return 1;
    const bool arabic = program.arabic;
    if (!seed(arabic)) return 1;
    program.show();
    QWidget* window = program.window();
    routes().navigate(*routes().getByIdentifier(QStringLiteral("calendar")));
    pause(1200);
    auto* screen = window->findChild<CalendarScreen*>();
    if (!screen) return 1;
    WeekAgendaCalendar* calendar = screen->calendar();
    TimelineView* timeline = calendar->timeline();
    auto scrollTo = [timeline](int hour) {
        timeline->verticalScrollBar()->setValue(timeline->slot(hour)->y());
        pause(200);
    };
    calendar->pickDay(clock::now().date().addDays(1));
    scrollTo(8);
    if (narrow) {
        window->resize(720, 900);
        pause(600);
        return program.save("calendar_narrow") ? 0 : 1;
    }
    bool ok = program.save("calendar_week_timeline");
    calendar->grid()->formatButton()->click();
    pause(300);
    ok = program.save("calendar_two_weeks") && ok;
    calendar->grid()->formatButton()->click();
    calendar->dragDivider(140);
    calendar->endDividerDrag();
    pause(300);
    ok = program.save("calendar_month") && ok;
    calendar->grid()->formatButton()->click();
    calendar->setShowTimeline(false);
    pause(300);
    ok = program.save("calendar_day_list") && ok;
    calendar->pickDay(clock::now().date().addDays(3));
    pause(300);
    ok = program.save("calendar_empty_day") && ok;
    calendar->setShowTimeline(true);
    calendar->pickDay(clock::now().date().addDays(1));
    scrollTo(8);
    if (drag) {
        AppointmentBlock* block = timeline->blockOf(QStringLiteral("v7"));  // 9:30 tomorrow
        if (!block) return 1;
        pause(300);
        if (!realDrag(block, timeline->slot(10), program.path("calendar_real_drag"))) return 1;
        pause(800);
        const auto moved = appointments().get(QStringLiteral("v7"));
        std::printf("dropped: %s\n", moved ? qPrintable(moved->date.toString(Qt::ISODate)) : "gone");
        ok = program.save("calendar_after_drop") && ok;
        ok = ok && moved && moved->date.time() == QTime(10, 30);
    }
    return ok ? 0 : 1;
}

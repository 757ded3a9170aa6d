// Not a test: starts the whole program over a folder of its own with a fake
// administrator logged in and a clinic of a few weeks (patients, visits
// done, missed and to come, receipts), and saves pictures of the dashboard,
// of the statistics screen (wide, scrolled and narrow) and of each of the
// five chart views with data and empty, for a person to look at.
// Arguments: folder [ar] [dark].
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/patients/patients.h"
#include "features/statistics/chart_card.h"
#include "features/statistics/charts/styled_bar_chart.h"
#include "features/statistics/charts/styled_line_chart.h"
#include "features/statistics/charts/styled_pie.h"
#include "features/statistics/charts/styled_radar_chart.h"
#include "features/statistics/charts/styled_stacked_chart.h"
#include "services/localization/localization.h"
#include "support/screenshot_program.h"
#include "utils/clock.h"

using namespace kalvo;

using test::pause;
using test::settled;

namespace {



// Kept in memory and written as rows, without the rules of a panel's save
// (visits of the past that were missed are part of the picture).
template <class Store, class R>
bool keep(Store& store, const R& record) {
    // The record is put in memory before the database write is waited for. The result is that of
    // the write alone, and nothing here takes the record out of memory again when it fails.
    store.observableDict.set(record);
    return settled(store.saveToDatabase(record));
}

// Fills the stores in the order doctors, patients, appointments, expenses, and gives up at the
// first record that cannot be written. The appointments refer to the ids made here (d1, d2 and p1
// to p8), so the name lists and the arithmetic below must change together. Nothing is random:
// values come from counters and today's date, so two runs on the same day make the same clinic.
bool seed(bool arabic) {
    const QStringList doctorNames = arabic ? QStringList{"د. سليم", "د. نور"} : QStringList{"Dr Salim", "Dr Nour"};
    for (int i = 0; i < 2; ++i) {
        Doctor d;
        d.id = QStringLiteral("d%1").arg(i + 1);
        d.setTitle(doctorNames[i]);
        if (!keep(doctors(), d)) return false;
    }
    const QStringList names = arabic ? QStringList{"أمينة حداد", "كارل فيبر", "لينا مورو", "عمر خليل", "سارة لوبيز",
                                                   "يوسف بن علي", "مريم صالح", "رامي عيسى"}
                                     : QStringList{"Amina Haddad", "Karl Weber", "Lina Moreau", "Omar Khalil",
                                                   "Sara Lopez", "Youssef Benali", "Maryam Saleh", "Rami Issa"};
    for (int i = 0; i < names.size(); ++i) {
        Patient p;
        p.id = QStringLiteral("p%1").arg(i + 1);
        p.setTitle(names[i]);
        // For i from 0 to 7 this gives 0, 1, 0, 1, 1, 1, 0, 1: three patients of one value and
        // five of the other, so the gender figures are uneven.
        p.gender = i % 3 == 1 ? 1 : i % 2;
        // Birth years run from 1960 to 2002 in steps of six.
        p.birth = 1960 + i * 6;
        if (!keep(patients(), p)) return false;
    }
    const QDate today = clock::now().date();
    const QDate first(today.year(), today.month(), 1);
    int n = 0;
    // Covers 51 days, from 20 before the first of this month to 30 after it. Today is always
    // inside, because even the 31st is first + 30, and there are always past days for done and
    // missed visits.
    for (QDate day = first.addDays(-20); day <= first.addDays(30); day = day.addDays(1)) {
        // Qt counts Monday as 1, so 5 is Friday, which stays without visits.
        if (day.dayOfWeek() == 5) continue;
        // One to four visits a day: on 10 March, (70 + 3) % 4 is 1, which makes 2.
        const int visits = 1 + (day.day() * 7 + day.month()) % 4;
        // k restarts each day, but n runs on through the whole period. That keeps the ids v0, v1
        // and so on unique, and lets the patterns below drift from one day to the next.
        for (int k = 0; k < visits; ++k, ++n) {
            Appointment a;
            a.id = QStringLiteral("v%1").arg(n);
            // Always one of p1 to p8: with n = 3 on the 10th, (15 + 10) % 8 is 1, which gives p2.
            // The 8 is the number of names above.
            a.patientID = QStringLiteral("p%1").arg(1 + (n * 5 + day.day()) % 8);
            a.operatorsIDs = {QStringLiteral("d%1").arg(1 + n % 2)};
            // Hours lie between 8 and 17, with odd n at half past: n = 3 gives 17:30. Ten
            // consecutive values of n give ten different hours, so the four visits a day can hold
            // at most never share a time.
            a.date = QDateTime(day, QTime(8 + (n * 3) % 10, (n % 2) * 30));
            // Visits of today and later are never done. Of the past ones, those whose n is a
            // multiple of 5 stay undone and stand for the missed visits.
            a.isDone = day < today && n % 5 != 0;
            a.price = 60 + (n % 6) * 20;
            // Reads isDone and price, so both must be set first. A done visit is paid in full or
            // falls 10 or 20 short: n = 4 costs 140 and is paid 130. Prices start at 60, so the
            // sum stays positive.
            a.paid = a.isDone ? a.price - (n % 3) * 10 : 0;
            if (a.isDone) a.toothEntries = {AppointmentToothEntry(QStringLiteral("36"), QStringLiteral("filling"))};
            if (!keep(appointments(), a)) return false;
        }
    }
    for (int i = 0; i < 12; ++i) {
        Expense e;
        e.id = QStringLiteral("r%1").arg(i);
        // One receipt every three days; the last is 33 days after the first of the month and so
        // falls in the next one.
        e.date = QDateTime(first.addDays(i * 3), QTime(10, 0));
        e.amount = 80 + (i % 4) * 45;
        // Receipts 0, 3, 6 and 9 stay unpaid, so both states occur.
        e.paid = i % 3 != 0;
        e.issuer = arabic ? QStringLiteral("مخبر الأسنان") : QStringLiteral("Dental Supply");
        if (!keep(expenses(), e)) return false;
    }
    return true;
}

// One view in a card of the statistics screen's size, on the window's
// palette and direction.
bool grabChart(const QString& file, const QString& title, QWidget* chart) {
    auto* card = new ChartCard(title, QStringLiteral(" "), chart, 60562);
    QWidget frame;
    frame.setLayoutDirection(QApplication::layoutDirection());
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes frame the parent of the card. The card is therefore deleted with the frame
    // on return, after the picture has been taken, and must not be deleted by hand.
    layout->addWidget(card);
    frame.resize(600, 390);
    frame.show();
    pause(500);
    return test::savePicture(frame.grab(), file);
}

// Draws the views from fixed figures instead of the seeded clinic, so these values do not depend
// on the day the program is run. Returns false if one or more pictures failed, but still tries the
// others.
bool grabCharts(const QString& folder, const QString& suffix) {
    const QStringList days{"01/03/24", "02/03/24", "03/03/24", "04/03/24", "05/03/24", "06/03/24", "07/03/24",
                           "08/03/24", "09/03/24", "10/03/24"};
    // This list and the two below hold ten values, one for each label in days. The fourth day is 0
    // in both counts and payments, which shows a gap in the middle of a chart.
    const QList<double> counts{3, 5, 2, 0, 6, 4, 7, 1, 3, 5};
    const QList<double> payments{300, 520, 180, 0, 610, 400, 720, 90, 330, 500};
    const QList<double> spending{0, 200, 0, 50, 0, 0, 350, 0, 120, 0};
    QList<QList<double>> doneMissed;
    for (int i = 0; i < counts.size(); ++i) doneMissed.push_back({counts[i] - i % 2, double(i % 3)});
    QStringList hours;
    // Pads to two digits, so the labels run from "00" to "23".
    for (int h = 0; h < 24; ++h) hours.push_back(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    // One slot for each hour label. Only 8 to 18 are filled, with values from 1 to 9 (hour 10
    // gives 70 % 9 + 1 = 8), and the night hours stay at zero.
    QList<double> byHour(24, 0);
    for (int h = 8; h < 19; ++h) byHour[h] = (h * 7) % 9 + 1;
    const QStringList weekdays{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const QString payName = txt(QStringLiteral("payments")) + QStringLiteral(" USD");
    const QString spendName = txt(QStringLiteral("expenses")) + QStringLiteral(" USD");
    bool ok = true;
    auto file = [&](const QString& name) { return folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png"); };
    // The call stands to the left of && ok here and below, so an earlier failure does not
    // short-circuit it and the remaining pictures are still made.
    ok = grabChart(file("chart_bar"), txt("appointmentsPer"), new StyledBarChart(days, counts)) && ok;
    // Empty here means ten zeros under the same ten labels, not a list without values.
    ok = grabChart(file("chart_bar_empty"), txt("appointmentsPer"), new StyledBarChart(days, QList<double>(10, 0))) && ok;
    ok = grabChart(file("chart_line"), txt("paymentsAndExpensesPer"),
                   new StyledLineChart(days, {payments, spending}, {payName, spendName})) &&
         ok;
    ok = grabChart(file("chart_line_empty"), txt("paymentsAndExpensesPer"),
                   new StyledLineChart(days, {QList<double>(10, 0)}, {payName})) &&
         ok;
    ok = grabChart(file("chart_stacked"), txt("doneMissedPer"),
                   new StyledStackedChart(days, doneMissed, {txt("done"), txt("all")})) &&
         ok;
    ok = grabChart(file("chart_stacked_empty"), txt("doneMissedPer"),
                   new StyledStackedChart(days, QList<QList<double>>(10, {0, 0}), {txt("done"), txt("all")})) &&
         ok;
    auto* radar = new StyledRadarChart({byHour}, hours);
    radar->touch(0, 10);
    ok = grabChart(file("chart_radar"), txt("timeOfDay"), radar) && ok;
    ok = grabChart(file("chart_radar_zeros"), txt("dayOfWeek"), new StyledRadarChart({QList<double>(7, 0)}, weekdays)) &&
         ok;
    // The other kind of empty radar: two values against seven weekday labels, while the picture
    // before it has a zero for every label.
    ok = grabChart(file("chart_radar_empty"), txt("dayOfWeek"), new StyledRadarChart({{1, 2}}, weekdays)) && ok;
    ok = grabChart(file("chart_pie"), txt("patientsGender"),
                   new StyledPie({{txt("female"), 14}, {txt("male"), 9}})) &&
         ok;
    // Both slices are zero, so the total that shares would be worked out from is zero too.
    ok = grabChart(file("chart_pie_empty"), txt("patientsGender"), new StyledPie({{txt("female"), 0}, {txt("male"), 0}})) &&
         ok;
    return ok;
}

}  // namespace

// Exits with 2 when no folder is given, with 1 when the start, the seeding or a picture fails, and
// with 0 otherwise. The order matters: the program is started, then seeded, and only then shown,
// so the screens have records to read.
int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the program's own name, so fewer than two means that no folder was
    // given.
    if (args.size() < 2) {
        test::sayWhy(QStringLiteral("Arguments: folder [ar] [dark]"));
        return 2;
    }
    test::ScreenshotProgram program(args);
    if (!program.start()) return 1;
    if (!seed(program.arabic)) return 1;
    program.show();
    QWidget* window = program.window();
    const QString& folder = program.folder;
    const QString& suffix = program.suffix;
    bool ok = true;

    // The dashboard reads its figures when it is built: shown again over
    // the seeded clinic.
    routes().navigate(*routes().getByIdentifier(QStringLiteral("patients")));
    pause(400);
    routes().navigate(*routes().getByIdentifier(QStringLiteral("dashboard")));
    pause(900);
    ok = program.save("dashboard") && ok;

    routes().navigate(*routes().getByIdentifier(QStringLiteral("statistics")));
    pause(1500);
    ok = program.save("statistics") && ok;
    // Found by its object name. Without a match the two scrolled pictures are left out and the
    // exit code is not affected.
    if (auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("statsCardsScroll"))) {
        // The maximum is the content's height beyond the visible part, so it is read only after
        // the statistics screen has had time to be laid out.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        pause(400);
        ok = program.save("statistics_middle") && ok;
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        pause(400);
        ok = program.save("statistics_end") && ok;
    }
    window->resize(760, 900);
    pause(900);
    ok = program.save("statistics_narrow") && ok;
    window->resize(1400, 900);
    pause(400);

    ok = grabCharts(folder, suffix) && ok;
    return ok ? 0 : 1;
}

// Not a test: starts the whole program over a small clinic and saves, at
// each of the window sizes 1280x720, 900x700 and 600x800, the screens and
// the dialogs and popups that must stay inside the window: the dashboard,
// the statistics screen and its range dialog, the calendar as it opens and
// in its month format, the patients and doctors lists with a panel each
// (their empty appointment lists), an appointment's details and empty
// gallery, the date and time dialogs, the close-panel confirmation, the
// print preview, the settings screen and the narrow window's "More" menu.
// Popups are windows of their own: the pictures of those are of the whole
// screen (run under a screen of 1400x900 or more).
// Arguments: folder [fr|ar|es|de] [dark].
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/panels/panel.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/bottom_nav_bar.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "common_widgets/inputs/picker_dialogs.h"
#include "features/appointments/appointments.h"
#include "features/calendar/week_agenda_calendar.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/patients/patients.h"
#include "features/prescriptions/prescription_document.h"
#include "features/prescriptions/prescription_preview_dialog.h"
#include "features/wiring/record_openers.h"
#include "features/statistics/charts_controller.h"
#include "support/screenshot_program.h"
#include "utils/clock.h"

using namespace kalvo;

using test::pause;
using test::settled;

namespace {

bool seed(bool arabic) {
    const QStringList doctorNames = arabic ? QStringList{"د. سليم", "د. نور"} : QStringList{"Dr Salim", "Dr Nour"};
    for (int i = 0; i < 2; ++i) {
        Doctor d;
        d.id = QStringLiteral("d%1").arg(i + 1);
        d.setTitle(doctorNames[i]);
        if (!settled(doctors().set(d))) return false;
    }
    const QStringList names = arabic ? QStringList{"أمينة حداد", "كارل فيبر", "لينا مورو", "عمر خليل"}
                                     : QStringList{"Amina Haddad", "Karl Weber", "Lina Moreau", "Omar Khalil"};
    for (int i = 0; i < names.size(); ++i) {
        Patient p;
        p.id = QStringLiteral("p%1").arg(i + 1);
        p.setTitle(names[i]);
        p.birth = 1970 + i * 7;
        if (!settled(patients().set(p))) return false;
    }
    const QDate today = clock::now().date();
    int n = 0;
    for (QDate day = today.addDays(-20); day <= today.addDays(-1); day = day.addDays(1)) {
        for (int k = 0; k < 1 + day.day() % 3; ++k, ++n) {
            Appointment a;
            a.id = QStringLiteral("v%1").arg(n);
            a.patientID = QStringLiteral("p%1").arg(1 + n % 3);
            a.operatorsIDs = {QStringLiteral("d1")};
            a.date = QDateTime(day, QTime(9 + k * 2, 0));
            a.isDone = true;
            a.price = 100;
            a.paid = 100;
            appointments().observableDict.set(a);
            if (!settled(appointments().saveToDatabase(a))) return false;
        }
    }
    return true;
}

Appointment printed() {
    Appointment a = *appointments().get(QStringLiteral("v0"));
    a.prescriptions = {QStringLiteral("Amoxicillin 500mg three times a day"), QStringLiteral("Ibuprofen 400mg")};
    return a;
}

QWidget* topDialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
}

void closeTop(const QString& name) {
    if (QWidget* w = topDialog(name)) w->close();
    pause(300);
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    test::ScreenshotProgram program(app.arguments());
    if (!program.start()) return 2;
    if (!seed(program.arabic)) return 1;
    program.show();
    QWidget* window = program.window();
    bool ok = true;
    auto go = [](const char* route) {
        routes().panels.set({});
        routes().navigate(*routes().getByIdentifier(QString::fromLatin1(route)));
        pause(900);
    };
    for (const QSize size : {QSize(1280, 720), QSize(900, 700), QSize(600, 800)}) {
        // As the window pictures do: below the window's own minimum too.
        if (size.width() < window->minimumWidth()) window->setMinimumSize(0, 0);
        window->resize(size);
        pause(700);
        const QString at = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        auto save = [&](const QString& name) { ok = program.save(name + at) && ok; };
        auto shoot = [&](const QString& name) { ok = program.screenShot(name + at) && ok; };

        go("patients");
        go("dashboard");
        save("dashboard");
        go("statistics");
        save("statistics");
        chartsCtrl().rangePicker(window);
        pause(700);
        shoot("range_dialog");
        closeTop(QStringLiteral("rangePickerDialog"));

        go("calendar");
        save("calendar");
        if (auto* calendar = window->findChild<WeekAgendaCalendar*>()) {
            calendar->setFormat(CalendarFormat::month);
            pause(500);
            save("calendar_month");
        }

        go("patients");
        save("patients");
        Patient fresh;
        fresh.id = QStringLiteral("fresh");
        fresh.setTitle(program.arabic ? QStringLiteral("مريض جديد") : QStringLiteral("New Patient"));
        (void)settled(patients().set(fresh));
        (void)openPatient(patients().get(QStringLiteral("fresh")));
        pause(700);
        if (auto* panel = window->findChild<PanelScreen*>()) {
            save("patient_panel");
            panel->tabStrip()->tabChosen(panel->panel()->tabs.size() - 1);
            pause(600);
            save("patient_appointments_empty");
            // A changed panel asks before it closes.
            panel->panel()->modified.set(true);
            panel->closeOrConfirmCancel();
            pause(500);
            shoot("close_confirmation");
            closeTop(QStringLiteral("panelCloseConfirmation"));
        }
        go("doctors");
        openDoctor(doctors().get(QStringLiteral("d2")));
        pause(700);
        if (auto* panel = window->findChild<PanelScreen*>()) {
            panel->tabStrip()->tabChosen(panel->panel()->tabs.size() - 1);
            pause(600);
            save("doctor_upcoming_empty");
        }

        go("patients");
        Appointment bare;
        bare.id = QStringLiteral("bare");
        bare.patientID = QStringLiteral("p4");
        bare.operatorsIDs = {QStringLiteral("d1")};
        bare.date = QDateTime(clock::now().date().addDays(3), QTime(10, 0));
        (void)settled(appointments().set(bare));
        openAppointment(appointments().get(QStringLiteral("bare")));
        pause(700);
        if (auto* panel = window->findChild<PanelScreen*>()) {
            save("appointment_details");
            panel->tabStrip()->tabChosen(panel->panel()->tabs.size() - 1);
            pause(700);
            save("appointment_gallery_empty");
        }
        (void)pickerDialogs().pickDate(window, clock::now().date(), QDate(2000, 1, 1), QDate(2040, 1, 1));
        pause(600);
        shoot("date_dialog");
        closeTop(QStringLiteral("datePickerDialog"));
        (void)pickerDialogs().pickTime(window, QTime(10, 30));
        pause(600);
        shoot("time_dialog");
        closeTop(QStringLiteral("timePickerDialog"));

        if (const auto document = PrescriptionDocument::of(printed())) {
            auto* preview = new PrescriptionPreviewDialog(*document, window);
            preview->setAttribute(Qt::WA_DeleteOnClose);
            preview->open();
            pause(1200);
            shoot("print_preview");
            preview->close();
            pause(300);
        }

        go("settings");
        save("settings");

        // The bottom bar stands only while no panel is open.
        go("dashboard");
        if (auto* bar = window->findChild<BottomNavBar*>(); bar && bar->isVisible()) {
            if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("bottomNavMore"))) {
                more->click();
                pause(500);
                shoot("more_menu");
                if (bar->moreMenu()) bar->moreMenu()->close();
                pause(300);
            }
        }
        routes().panels.set({});
    }
    return ok ? 0 : 1;
}

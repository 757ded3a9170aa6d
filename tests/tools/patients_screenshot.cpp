// Not a test: starts the whole program over a folder of its own with a fake
// administrator logged in and a few patients and visits, and saves pictures
// of the patients list, and of one patient's panel on its details and its
// appointments tab, for a person to look at. Arguments: folder [ar] [dark].
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "support/screenshot_program.h"
#include "utils/clock.h"

using namespace kalvo;
using test::pause;
using test::settled;

namespace {

// Stores the doctor first, then the patients, then the visits, because a visit names its patient
// and its operator by id. Each save is waited for before the next starts, and the first one that
// fails ends the seeding with false, leaving the earlier records stored.
bool seed(bool arabic) {
    Doctor doctor;
    doctor.id = QStringLiteral("d1");
    doctor.setTitle(arabic ? QStringLiteral("د. سليم") : QStringLiteral("Dr Salim"));
    if (!settled(doctors().set(doctor))) return false;
    struct Row {
        const char* id;
        const char* name;
        const char* nameAr;
        int birth;
        int gender;
        QStringList tags;
    };
    const QList<Row> rows{
        {"p1", "Amina Haddad", "أمينة حداد", 1987, 0, {"vip", "allergic"}},
        {"p2", "Karl Weber", "كارل فيبر", 1962, 1, {"diabetic"}},
        {"p3", "Lina Moreau", "لينا مورو", 2014, 0, {}},
        {"p4", "Omar Khalil", "عمر خليل", 1975, 1, {"ortho"}},
        {"p5", "Sara Lopez", "سارة لوبيز", 1999, 0, {}},
    };
    for (const Row& r : rows) {
        Patient p;
        p.id = QString::fromLatin1(r.id);
        // The source text is UTF-8, so the Arabic names need fromUtf8; fromLatin1 would turn each
        // byte into a character of its own. The other names are plain ASCII, where both give the
        // same result.
        p.setTitle(arabic ? QString::fromUtf8(r.nameAr) : QString::fromLatin1(r.name));
        p.birth = r.birth;
        p.gender = r.gender;
        p.tags = r.tags;
        p.phone = QStringLiteral("+213 555 01 02");
        p.email = QStringLiteral("%1@mail.test").arg(r.id);
        p.address = arabic ? QStringLiteral("12 شارع ديدوش مراد") : QStringLiteral("12 Rue Didouche Mourad");
        p.notes = arabic ? QStringLiteral("يفضل المواعيد الصباحية") : QStringLiteral("Prefers morning appointments");
        // Comparing with a QLatin1String compares the text; a bare == on two char pointers would
        // compare addresses. Only p1 gets the medical fields, as it is the patient whose panel is
        // opened in main.
        if (r.id == QLatin1String("p1")) {
            p.medicalHistory = arabic ? QStringLiteral("ربو") : QStringLiteral("Asthma since childhood");
            p.allergies = arabic ? QStringLiteral("البنسلين") : QStringLiteral("Penicillin");
            p.medications = arabic ? QStringLiteral("سالبوتامول") : QStringLiteral("Salbutamol inhaler");
            p.bloodPressure = QStringLiteral("125/80");
            p.emergencyContact = QStringLiteral("+213 555 99 88");
            p.requiresAntibiotic = true;
        }
        if (!settled(patients().set(p))) return false;
    }
    // Dates count from the current day, so the mix of past and coming visits holds whenever the
    // tool runs. Day 0 is 40 days ago at 9:30, which puts v3, at day 17, 23 days ago.
    const QDateTime day0(clock::now().date().addDays(-40), QTime(9, 30));
    struct Visit {
        const char* id;
        const char* patient;
        QDateTime date;
        bool done;
        double price;
        double paid;
        const char* notes;
    };
    // The four visits of p1 cover the payment cases: v1 is paid in full, v2 is overpaid by 50, v3
    // is 60 short, and v4 is still to come with nothing paid. The three done ones add up to 270 in
    // price and 260 paid.
    const QList<Visit> visits{
        {"v1", "p1", day0, true, 100, 100, "Check-up, scaling"},
        {"v2", "p1", day0.addDays(3), true, 50, 100, "Filling on 36"},
        {"v3", "p1", day0.addDays(17), true, 120, 60, "Root canal, first session"},
        {"v4", "p1", clock::now().addDays(5), false, 120, 0, "Root canal, second session"},
        {"v5", "p2", day0.addDays(8), true, 80, 40, "Extraction 48"},
        {"v6", "p4", day0.addDays(12), true, 60, 60, "Cleaning"},
    };
    for (const Visit& v : visits) {
        Appointment a;
        a.id = QString::fromLatin1(v.id);
        a.patientID = QString::fromLatin1(v.patient);
        a.operatorsIDs = {QStringLiteral("d1")};
        a.date = v.date;
        a.isDone = v.done;
        a.price = v.price;
        a.paid = v.paid;
        a.preOpNotes = QString::fromLatin1(v.notes);
        // A done visit gets one tooth entry, the same for each whatever its note says; v4, not
        // done yet, stays without.
        if (v.done) a.toothEntries = {AppointmentToothEntry(QStringLiteral("36"), QStringLiteral("filling"))};
        if (!settled(appointments().set(a))) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    test::ScreenshotProgram program(app.arguments());
    // Exit code 2 means the program did not start; 1 stands for failed seeding, a missing panel or
    // a picture that was not saved.
    if (!program.start()) return 2;
    const bool arabic = program.arabic;
    if (!seed(arabic)) return 1;
    QWidget* window = program.window();
    window->resize(1400, 900);
    pause(400);
    routes().updateRoutes();
    routes().navigate(*routes().getByIdentifier(QStringLiteral("patients")));
    pause(800);
    bool ok = program.save("patients_list");

    openPatient(patients().get(QStringLiteral("p1")));
    pause(800);
    // The save stands left of &&, so it runs even after an earlier failure; with ok first, one
    // failed picture would skip the rest.
    ok = program.save("patient_details") && ok;
    auto* panel = window->findChild<PanelScreen*>();
    if (!panel) return 1;
    // The rest of the tab: the medical overview.
    auto scrollDown = [panel] {
        // Looked up on each call, since the second call comes after a tab change. When the content
        // fits, the maximum equals the minimum and nothing moves.
        if (auto* body = panel->findChild<QScrollArea*>(QStringLiteral("panelBody")))
            body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
        pause(300);
    };
    scrollDown();
    ok = program.save("patient_details_medical") && ok;
    // Tabs are chosen by position, so reordering the panel's tabs would put another tab under
    // these picture names.
    panel->tabStrip()->tabChosen(2);
    pause(800);
    ok = program.save("patient_appointments") && ok;
    scrollDown();
    ok = program.save("patient_appointments_summary") && ok;
    panel->tabStrip()->tabChosen(1);
    pause(800);
    ok = program.save("patient_dental_notes") && ok;
    return ok ? 0 : 1;
}

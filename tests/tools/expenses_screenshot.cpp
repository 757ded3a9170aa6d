// Not a test: starts the whole program over a folder of its own with a fake
// administrator logged in and a few receipts and lab orders, and saves
// pictures of the expenses and lab-work lists and of their panels (a new
// record with its inline messages, the refusal of its Save, a stored record
// and the issuer's suggestion list), for a person to look at.
// Arguments: folder [ar] [dark].
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/panels/panel_screen.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "features/doctors/doctors.h"
#include "features/doctors/operators_picker.h"
#include "features/expenses/expenses.h"
#include "features/dated_forms/suggest_box.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "support/screenshot_program.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

using test::pause;
using test::settled;

// The Arabic text is decoded as UTF-8 but the English as Latin-1, so English samples must stay
// plain ASCII to come out right from a UTF-8 source.
QString pick(bool arabic, const char* en, const char* ar) {
    return arabic ? QString::fromUtf8(ar) : QString::fromLatin1(en);
}

// Doctors and patients are stored before the receipts and orders that name them by id. Each save
// is waited for, and the first failure ends the seeding with the earlier records left in place.
bool seed(bool arabic) {
    // Only the titles follow the language; the ids stay the same, so later lookups such as d1 work
    // in both.
    for (const auto& [id, en, ar] : {std::tuple{"d1", "Dr Salim", "د. سليم"}, std::tuple{"d2", "Dr Nadia", "د. نادية"}}) {
        Doctor d;
        d.id = QString::fromLatin1(id);
        d.setTitle(pick(arabic, en, ar));
        if (!settled(doctors().set(d))) return false;
    }
    for (const auto& [id, en, ar] : {std::tuple{"p1", "Amina Haddad", "أمينة حداد"},
                                     std::tuple{"p2", "Karl Weber", "كارل فيبر"}}) {
        Patient p;
        p.id = QString::fromLatin1(id);
        p.setTitle(pick(arabic, en, ar));
        if (!settled(patients().set(p))) return false;
    }
    // Taken once, so all rows count back from the same day even if midnight passes during the
    // saves.
    const QDate today = clock::now().date();
    struct Receipt {
        const char* id;
        int daysAgo;
        const char* issuer;
        const char* issuerAr;
        const char* phone;
        double amount;
        bool paid;
        QStringList items;
        QStringList tags;
    };
    // The days are spread so that e1, e3 and e4 land in three different calendar months: the gaps
    // of 37 and 35 days are longer than any month. e2 has no phone and e4 no items, which shows
    // rows with empty fields, and e1 and e3 share an issuer.
    const QList<Receipt> receipts{
        {"e1", 3, "Dental Supply Co", "شركة اللوازم", "+213 555 10 20", 420, true, {"gloves", "masks"}, {"monthly"}},
        {"e2", 12, "Paper Shop", "مكتبة الورق", "", 35.5, false, {"printer paper"}, {}},
        {"e3", 40, "Dental Supply Co", "شركة اللوازم", "+213 555 10 20", 980, true, {"composite"}, {"stock"}},
        {"e4", 75, "Power Company", "شركة الكهرباء", "+213 21 00 00", 150, false, {}, {"bills"}},
    };
    for (const Receipt& r : receipts) {
        Expense e;
        e.id = QString::fromLatin1(r.id);
        // Counts backwards, so a daysAgo of 12 gives 11:00 twelve days before today.
        e.date = QDateTime(today.addDays(-r.daysAgo), QTime(11, 0));
        e.issuer = pick(arabic, r.issuer, r.issuerAr);
        e.phoneNumber = QString::fromLatin1(r.phone);
        e.amount = r.amount;
        e.paid = r.paid;
        e.items = r.items;
        e.tags = r.tags;
        e.operatorsIDs = {QStringLiteral("d1")};
        if (!settled(expenses().set(e))) return false;
    }
    struct Order {
        const char* id;
        int daysAgo;
        const char* lab;
        const char* labAr;
        const char* patient;
        double price;
        bool paid;
    };
    // Order l3 names the patient "gone", an id not seeded above (only p1 and p2 are), so the list
    // also holds an order whose patient cannot be looked up.
    const QList<Order> orders{
        {"l1", 2, "Lab Nord", "مختبر الشمال", "p1", 180, false},
        {"l2", 20, "Ceramica", "سيراميكا", "p2", 95, true},
        {"l3", 50, "Lab Nord", "مختبر الشمال", "gone", 240, true},
    };
    for (const Order& o : orders) {
        Labwork l;
        l.id = QString::fromLatin1(o.id);
        l.date = QDateTime(today.addDays(-o.daysAgo), QTime(9, 0));
        l.lab = pick(arabic, o.lab, o.labAr);
        l.phoneNumber = QStringLiteral("+213 555 30 40");
        l.patientID = QString::fromLatin1(o.patient);
        // Two operators on each order, where the receipts have one.
        l.operatorsIDs = {QStringLiteral("d1"), QStringLiteral("d2")};
        l.price = o.price;
        l.paid = o.paid;
        l.note = pick(arabic, "Zirconia crown, shade A2", "تاج زركونيا، درجة A2");
        if (!settled(labworks().set(l))) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    test::ScreenshotProgram program(app.arguments());
    if (!program.start()) return program.folder.isEmpty() ? 2 : 1;
    const bool arabic = program.arabic;
    // Seeded before the window is shown, so the lists have their rows from the first picture.
    if (!seed(arabic)) return 1;
    program.show();
    QWidget* window = program.window();
    bool ok = true;
    // The picture is taken before ok is consulted, so one failure does not stop the later pictures
    // yet still makes the exit code 1.
    auto shot = [&](const QString& name) { ok = program.save(name) && ok; };
    auto screenShot = [&](const QString& name) { ok = program.screenShot(name) && ok; };

    routes().navigate(*routes().getByIdentifier(QStringLiteral("expenses")));
    pause(800);
    shot("expenses_list");
    // No record given means a new one; it is pictured before any field is filled.
    openExpense(std::nullopt);
    pause(800);
    shot("receipt_new");
    // Save refuses a receipt with an issuer but no amount.
    if (auto* issuer = window->findChild<QLineEdit*>(QStringLiteral("fieldReceiptIssuer"))) issuer->setText("Kiosk");
    if (auto* panel = window->findChild<PanelScreen*>()) {
        // Asks for the change check directly after the issuer was set by code, so that save
        // follows it without waiting for the panel to notice by itself.
        panel->checkForChanges();
        panel->save();
        pause(800);
        screenShot("receipt_new_save_refused");
        // The refusal is closed before going on, so it does not cover the pictures that follow.
        if (auto* dialog = panel->openDialog()) dialog->close();
    }
    // Drops the new receipt's panel before the stored one opens. The lookups by type and object
    // name return the first match, so a leftover panel could be found instead of the new one.
    routes().panels.set({});
    pause(300);
    openExpense(expenses().get(QStringLiteral("e1")));
    pause(800);
    shot("receipt_stored");
    // Same object name as in the lookup above, but as a SuggestBox, since openList is not part of
    // QLineEdit.
    if (auto* issuer = window->findChild<SuggestBox*>(QStringLiteral("fieldReceiptIssuer"))) {
        // As typing does (the test keyboard has no Arabic letters).
        issuer->setFocus();
        // Chosen to fit more than one seeded issuer: "co" occurs, ignoring case, in Dental Supply
        // Co and Power Company but not in Paper Shop, and the Arabic word begins the names of the
        // same two.
        issuer->setText(arabic ? QStringLiteral("شركة") : QStringLiteral("co"));
        // Opened explicitly because the text was set by code and not typed.
        issuer->openList();
        pause(600);
        screenShot("receipt_issuer_suggestions");
    }

    routes().navigate(*routes().getByIdentifier(QStringLiteral("labworks")));
    pause(800);
    shot("labwork_list");
    openLabwork(std::nullopt);
    pause(800);
    shot("labwork_new");
    // Save refuses an order with a doctor but no patient.
    if (auto* doctorsField = window->findChild<OperatorsPicker*>())
        doctorsField->input()->onSuggestionSelected({QStringLiteral("d1"), doctors().find(QStringLiteral("d1"))->title()});
    pause(300);
    shot("labwork_doctor_chosen");
    if (auto* panel = window->findChild<PanelScreen*>()) {
        panel->checkForChanges();
        panel->save();
        pause(800);
        screenShot("labwork_new_save_refused");
        if (auto* dialog = panel->openDialog()) dialog->close();
    }
    routes().panels.set({});
    pause(300);
    // l1 belongs to p1, a stored patient, unlike l3.
    openLabwork(labworks().get(QStringLiteral("l1")));
    pause(800);
    shot("labwork_stored");
    // Zero means that each picture attempted was saved.
    return ok ? 0 : 1;
}

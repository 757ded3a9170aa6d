// The appointment card: colour and state icon precedence, which sections
// show, the payment pills, the date line in both date formats, the done
// box that saves and reverts on a refused save or a failed write, and the
// list footer.
#include <QCheckBox>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/filled_label.h"
#include "common_widgets/item_title.h"
#include "common_widgets/payment_pill.h"
#include "common_widgets/theme.h"
#include "common_widgets/time_difference.h"
#include "core/database/database_helper.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointment_card.h"
#include "features/appointments/appointments_list_footer.h"
#include "support/store_fixture.h"
#include "services/localization/localization.h"
#include "support/fake_record_openers.h"
#include "support/ink_columns.h"
#include "support/installed_seam.h"
#include "support/interface_language.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "utils/colors.h"

using namespace kalvo;

// Lets this list type travel through QTest's data tables, where addColumn() and QFETCH need a
// registered type. It has to stand at global scope, outside the unnamed namespace, and before its
// first use.
Q_DECLARE_METATYPE(QList<kalvo::AppointmentSections>)

namespace {

using S = AppointmentSections;

// An appointment that needs no attention: three days ahead, so not missed, and with no price, so
// nothing is owed. The patient p1 and the doctor d1 are the ones init() puts in the stores. Tests
// change one thing at a time from here, such as the date or the price.
Appointment upcoming(const QString& id) {
    Appointment a;
    a.id = id;
    a.patientID = "p1";
    a.operatorsIDs = {"d1"};
    a.date = QDateTime(clock::now().date().addDays(3), QTime(10, 0));
    a.toothEntries = {AppointmentToothEntry("11", "filling")};
    return a;
}

// Adds what upcoming() lacks, so that all eight sections have content. The price of 50 with
// nothing paid is what brings up the pay section.
Appointment full(const QString& id) {
    Appointment a = upcoming(id);
    a.imgs = {"x.jpg"};
    a.preOpNotes = "before";
    a.postOpNotes = "after";
    a.prescriptions = {"Amoxicillin", "Ibuprofen"};
    a.price = 50;
    return a;
}

// Changes the setting for the whole program, and tells its listeners as well as storing it. The
// queued work is run so that cards already built have taken in the change when this returns.
void setDateFormat(const QString& format) {
    localSettings().dateFormat = format;
    localSettings().notifyAndPersist();
    QVERIFY(test::runQueued());
}

}  // namespace

// The stores are started once for the whole class in a temporary home, and emptied and refilled
// with one patient and one doctor before each test. Cards are built straight from Appointment
// values; a test puts the appointment in the store too when it is about saving.
class TestAppointmentCard : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TemporaryHome> _home;
    // The fake is declared before the seam that installs it, so it is created first and outlives
    // the installation.
    std::shared_ptr<test::FakeRecordOpeners> _openers = std::make_shared<test::FakeRecordOpeners>();
    test::InstalledSeam<RecordOpeners> _installedOpeners{recordOpenersSeam(), _openers};
private slots:
    void initTestCase() {
        // The temporary home has to exist before the stores start, so that they open their files
        // there.
        _home = std::make_unique<test::TemporaryHome>();
        QVERIFY(test::StoreSet::startProgramStores());
    }
    void cleanupTestCase() { _home.reset(); }
    void init() {
        test::StoreSet::clearProgramStores();
        Patient p;
        p.id = "p1";
        p.setTitle("Sara Haddad");
        patients().observableDict.set(p);
        Doctor d;
        d.id = "d1";
        d.setTitle("Dr Amel");
        doctors().observableDict.set(d);
        // Lets the stores' change notices run now, so that they do not arrive in the middle of a
        // test.
        QVERIFY(test::runQueued());
    }
    // The openers are emptied because tests give them lambdas that capture their own local lists
    // by reference, which are gone by now. The date format is put back because it is a
    // program-wide setting that a test may have changed.
    void cleanup() {
        *_openers = {};
        setDateFormat("dd/MM/yyyy");
    }

    void colourAndStateIconFollowTheirPrecedence() {
        Appointment missed = upcoming("m1");
        missed.date = QDateTime(clock::now().date().addDays(-3), QTime(10, 0));
        // Both archived and three days past, so this card shows which of the two wins: archived
        // does, in colour and in icon.
        Appointment archivedMissed = missed;
        archivedMissed.archived = true;
        AppointmentCard archivedCard(archivedMissed, {}, std::nullopt, 1);
        QCOMPARE(archivedCard.color(), Theme::colors().icon);
        QCOMPARE(archivedCard.stateIcon(), QString("archive"));

        AppointmentCard missedCard(missed, {}, std::nullopt, 1);
        QCOMPARE(missedCard.color(), QColor(0xFFE81123));
        QCOMPARE(missedCard.stateIcon(), QString("missed"));

        Appointment unpaid = upcoming("u1");
        unpaid.price = 10;
        AppointmentCard unpaidCard(unpaid, {}, std::nullopt, 1);
        // With no state that sets the colour, it is picked from the palette by the appointment's
        // id, so the same id gives the same colour each time. The unpaid state changes the icon
        // but not the colour.
        QCOMPARE(unpaidCard.color(), getDeterministicItem(colorsWithoutYellow(), QString("u1")).light);
        QCOMPARE(unpaidCard.stateIcon(), QString("payment"));
        for (AppointmentCard* card : {&archivedCard, &missedCard, &unpaidCard}) {
            auto* icon = card->findChild<QLabel*>("acStateIcon");
            // The state's name alone does not prove that anything is drawn, so the label and its
            // picture are checked too.
            QVERIFY(icon && !icon->pixmap().isNull());
        }

        // Price and paid are equal, so there is no state: the icon label is absent, while the side
        // column that would hold it is still there.
        AppointmentCard settled(upcoming("s1"), {}, std::nullopt, 1);
        QCOMPARE(settled.stateIcon(), QString());
        QVERIFY(!settled.findChild<QLabel*>("acStateIcon"));
        QVERIFY(settled.findChild<QWidget*>("acSideIcons"));
    }

    // Each part takes its colour and font from itself, not from a style
    // sheet (a patient has dozens of cards): the date in the card's colour,
    // the number faded, the section labels bold italic on their faint
    // surface; the pills draw their own texts, and the done box draws
    // through a box shared by every card of its colour.
    void thePartsAreColouredWithoutStyleSheets() {
        Appointment a = upcoming("c1");
        a.preOpNotes = "before";
        a.price = 100;
        // Paid in part, so the pay section is shown along with the notes.
        a.paid = 40;
        AppointmentCard card(a, {}, QString("After 3 days"), 2);
        auto* date = card.findChild<QLabel*>("acDate");
        QCOMPARE(date->palette().color(QPalette::WindowText), card.color());
        QVERIFY(date->font().bold());
        QCOMPARE(date->font().pointSizeF(), 13.0);
        QColor faded = card.color();
        faded.setAlphaF(0.5);
        auto* number = card.findChild<QLabel*>("acOrdinal");
        QCOMPARE(number->palette().color(QPalette::WindowText), faded);
        QCOMPARE(number->font().pointSizeF(), 10.0);
        const QList<FilledLabel*> labels = card.findChildren<FilledLabel*>("acSectionLabel");
        // One label for each section shown, so the checks below cover them all.
        QCOMPARE(labels.size(), card.shownSections().size());
        for (FilledLabel* label : labels) {
            // rgb() drops the transparency, so this compares the plain colour, and the next check
            // holds the alpha between 1 and 39 out of 255: visible, but faint.
            QCOMPARE(label->fill().rgb(), Theme::colors().text.rgb());
            QVERIFY(label->fill().alpha() > 0 && label->fill().alpha() < 40);
            QVERIFY(label->font().bold() && label->font().italic());
            QCOMPARE(label->contentsMargins(), QMargins(8, 2, 8, 2));
        }
        // Collects the names of widgets that carry a style sheet instead of counting them, so that
        // a failure says which ones they are.
        QStringList styled;
        for (QWidget* w : card.findChildren<QWidget*>())
            if (!w->styleSheet().isEmpty()) styled << w->objectName();
        QCOMPARE(styled, QStringList{});
    }

    // The done box, ticked, shows a white tick on its filled square.
    void theTickedDoneBoxShowsATick() {
        Appointment done = upcoming("t1");
        done.isDone = true;
        AppointmentCard card(done, {}, std::nullopt, 1);
        card.show();
        // The box is drawn as part of a shown window, so the window has to be exposed before the
        // picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCheckBox* box = card.checkBox();
        QVERIFY(box->isChecked());
        const QImage picture = box->grab().toImage();
        QStyleOptionButton option;
        option.initFrom(box);
        // The style says where the square lies inside the check box. Four pixels are taken off
        // each side, so that the border and the light surface around it are not counted as part of
        // the tick.
        const QRect inner = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).adjusted(4, 4, -4, -4);
        int white = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                if (qGray(picture.pixel(x, y)) > 235 && QColor(picture.pixel(x, y)).saturation() < 30) ++white;
        QVERIFY2(white >= 6, qPrintable(QString::number(white)));
    }

    void sectionsShowWhenTheyHaveContentAndAreNotHidden_data() {
        QTest::addColumn<QList<AppointmentSections>>("hidden");
        QTest::addColumn<QList<AppointmentSections>>("shown");
        const QList<S> all{S::patient, S::doctors, S::photos, S::preNotes, S::postNotes,
                           S::prescriptions, S::procedures, S::pay};
        QTest::newRow("nothing hidden") << QList<S>{} << all;
        // The patient is the first entry of the full list, so mid(1) is that list without it.
        QTest::newRow("patient's list") << QList<S>{S::patient} << all.mid(1);
        QTest::newRow("doctor's list") << QList<S>{S::doctors}
                                       << QList<S>{S::patient, S::photos, S::preNotes, S::postNotes,
                                                   S::prescriptions, S::procedures, S::pay};
    }
    void sectionsShowWhenTheyHaveContentAndAreNotHidden() {
        QFETCH(QList<AppointmentSections>, hidden);
        QFETCH(QList<AppointmentSections>, shown);
        AppointmentCard card(full("f1"), hidden, std::nullopt, 2);
        QCOMPARE(card.shownSections(), shown);
        // Checked over all sections and not just the shown ones: a hidden section must have no
        // widget at all, not merely an invisible one.
        for (S s : allAppointmentSections())
            QCOMPARE(card.findChild<QWidget*>("acSection_" + appointmentSectionName(s)) != nullptr, shown.contains(s));
        QCOMPARE(card.findChild<QLabel*>("acOrdinal")->text(), QString("Appointment: 2"));
        // Each section's icon at the top of its leading edge: strokes that
        // differ from the surface just past it.
        card.resize(420, card.heightForWidth(420));
        const QImage picture = card.grab().toImage();
        for (S s : std::as_const(shown)) {
            const QWidget* row = card.findChild<QWidget*>("acSection_" + appointmentSectionName(s));
            const QPoint at = row->mapTo(&card, QPoint(0, 0));
            // The icon fills a square of 13 by 13 pixels from the row's corner, columns 0 to 12.
            // Column 15 is just past it and gives the bare surface to compare with.
            const QColor surface = picture.pixelColor(at + QPoint(15, 6));
            int strokes = 0;
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 13; ++x) strokes += picture.pixelColor(at + QPoint(x, y)) != surface ? 1 : 0;
            // At least 10 of the 169 pixels must differ from the surface, so a stray pixel does
            // not pass for an icon.
            QVERIFY2(strokes >= 10, qPrintable(appointmentSectionName(s) + ": " + QString::number(strokes)));
        }
    }

    // The procedures section names each status in the interface language;
    // a status typed freely shows as typed.
    void proceduresReadInTheLanguage() {
        locale().setCurrentIndex(1);
        // Puts the language back however the test ends, since a failed QVERIFY returns early and
        // the language is shared by the whole program.
        const auto english = qScopeGuard([] { locale().setCurrentIndex(0); });
        Appointment a = upcoming("pr1");
        a.toothEntries = {AppointmentToothEntry("11", "filling"), AppointmentToothEntry("12", "rootCanal"),
                          AppointmentToothEntry("13", "Veneer")};
        AppointmentCard card(a, {}, std::nullopt, 1);
        QWidget* section = card.findChild<QWidget*>("acSection_procedures");
        QVERIFY(section);
        QStringList texts;
        for (QLabel* label : section->findChildren<QLabel*>()) texts << label->text();
        // The statuses do not come in the order entered, which was filling, rootCanal, Veneer. The
        // expected order matches a plain sort of the stored words, where a capital V precedes the
        // small f and r; sorting the translated names could give another order.
        QVERIFY2(texts.contains("Veneer, " + txt("filling") + ", " + txt("rootCanal")), qPrintable(texts.join(" | ")));
        // Makes sure that the translation differs from the key; otherwise the check above would
        // pass even with untranslated keys.
        QVERIFY(txt("filling") != QString("filling"));
    }

    void anEmptyAppointmentShowsOnlyItsHeader() {
        // No patient, doctors, notes or price, just an id and a date.
        Appointment bare;
        bare.id = "b1";
        bare.date = QDateTime(QDate(2030, 1, 1), QTime(9, 0));
        AppointmentCard card(bare, {}, std::nullopt, 1);
        QVERIFY(card.shownSections().isEmpty());
        // Without a time difference given, the line is not created at all.
        QVERIFY(!card.findChild<TimeDifference*>());
        // An unknown patient id is no patient.
        bare.patientID = "nobody";
        QVERIFY(!AppointmentCard::hasContent(bare, S::patient));
    }

    void theTimeDifferenceLineIsShownWhenGiven() {
        AppointmentCard card(upcoming("t1"), {}, QString("2 days"), 1);
        auto* line = card.findChild<TimeDifference*>();
        QVERIFY(line);
        QCOMPARE(line->text(), QString("2 days"));
    }

    void paymentPills_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QStringList>("pills");  // title=value
        QTest::addColumn<QColor>("background");  // invalid: none
        QTest::newRow("nothing to pay") << 0.0 << 0.0 << QStringList{} << QColor();
        // The third pill carries the difference and appears only when the two sums differ: 50 - 0
        // gives Underpaid=50.0, and further down 100 - 12.5 gives Overpaid=87.5.
        QTest::newRow("underpaid") << 50.0 << 0.0 << QStringList{"Price=50.0", "Paid=0.0", "Underpaid=50.0"}
                                   << QColor(0xFFD83B01);
        QTest::newRow("settled") << 50.0 << 50.0 << QStringList{"Price=50.0", "Paid=50.0"} << QColor();
        QTest::newRow("overpaid") << 12.5 << 100.0 << QStringList{"Price=12.5", "Paid=100.0", "Overpaid=87.5"}
                                  << *colorBasedOnPayments(100, 12.5);
    }
    void paymentPills() {
        QFETCH(double, price);
        QFETCH(double, paid);
        QFETCH(QStringList, pills);
        QFETCH(QColor, background);
        Appointment a = upcoming("pay1");
        a.price = price;
        a.paid = paid;
        AppointmentCard card(a, {}, std::nullopt, 1);
        // With nothing to pay there are no pills, and the whole section is absent too.
        QCOMPARE(card.shownSections().contains(S::pay), !pills.isEmpty());
        QStringList seen;
        for (PaymentPill* pill : card.paymentPills()) {
            seen << pill->title() + "=" + pill->value();
            // A pill without a background gives no value, which is turned into an invalid colour
            // to match the invalid colour in the table.
            QCOMPARE(pill->backgroundColor().value_or(QColor()), background);
            QCOMPARE(pill->textColor(), background.isValid() ? QColor(Qt::white) : Theme::colors().icon);
        }
        QCOMPARE(seen, pills);
        // The first row of the table has no pay section, so the label is looked at only when there
        // is one.
        if (auto* pay = card.findChild<QWidget*>("acSection_pay"))
            QCOMPARE(pay->findChild<QLabel*>("acSectionLabel")->text(), QString("Pay\nUSD"));
        // Overpaying raises the state icon just as underpaying does; only equal sums leave it out.
        QCOMPARE(card.stateIcon().isEmpty(), price == paid);
    }

    // A section's text starts right beside the section's label, on its
    // right from left to right and on its left from right to left, whatever
    // the text's own direction.
    void aSectionTextSitsBesideItsLabel_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("text");
        const QString latin = "Pain on 36";
        const QString arabic = "ألم في الضرس 36";
        QTest::newRow("English, note") << 0 << int(S::preNotes) << latin;
        QTest::newRow("English, prescription") << 0 << int(S::prescriptions) << "Amoxicillin 500mg";
        QTest::newRow("Arabic, Latin note") << 2 << int(S::preNotes) << latin;
        QTest::newRow("Arabic, Arabic note") << 2 << int(S::postNotes) << arabic;
        QTest::newRow("Arabic, Latin prescription") << 2 << int(S::prescriptions) << "Amoxicillin 500mg";
    }
    void aSectionTextSitsBesideItsLabel() {
        QFETCH(int, language);
        QFETCH(int, section);
        QFETCH(QString, text);
        const S shownSection = S(section);
        // Set before the card is built, and kept in a variable so that it lasts until the end of
        // the test.
        test::InterfaceLanguage shown(language);
        Appointment a = upcoming("n1");
        // Only the section under test gets text, and the patient, doctors and procedures are
        // hidden, so the card holds a single section row.
        a.preOpNotes = shownSection == S::preNotes ? text : QString();
        a.postOpNotes = shownSection == S::postNotes ? text : QString();
        a.prescriptions = shownSection == S::prescriptions ? QStringList{text} : QStringList{};
        AppointmentCard card(a, {S::patient, S::doctors, S::procedures}, std::nullopt, 1);
        // A layout that does not tie its height to its width answers -1; the size hint is used
        // then.
        card.resize(520, card.heightForWidth(520) > 0 ? card.heightForWidth(520) : card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const bool rtl = language == 2;
        QCOMPARE(card.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);

        auto* row = card.findChild<QWidget*>("acSection_" + appointmentSectionName(shownSection));
        QVERIFY(row);
        auto* label = row->findChild<QLabel*>("acSectionLabel");
        QLabel* value = nullptr;
        for (QLabel* l : row->findChildren<QLabel*>())
            if (l->text() == text) value = l;
        QVERIFY(label && value);
        // The text has room to spare beside the label; its ink shows where it is drawn.
        const QImage image = value->grab().toImage();
        // The corner pixel is taken as the background, since the text does not reach it.
        const QColor background = image.pixelColor(0, 0);
        // A pixel is ink when its three channels together differ from the background by more than
        // 200 out of a possible 765. The pale edges of smoothed letters fall below that and do not
        // widen the span.
        const test::InkSpan ink = test::inkColumns(image, [&background](const QColor& c) {
            return qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                       qAbs(c.blue() - background.blue()) >
                   200;
        });
        QVERIFY(ink.found());
        // The label must be clearly wider than its text. If it fitted tightly, text aligned to the
        // wrong end would lie in nearly the same place and the gap below would prove nothing.
        QVERIFY(value->width() > ink.last - ink.first + 60);
        const QRect pill = label->geometry();
        // The ink is found in the value label's own coordinates, so it is carried over to the
        // row's before being compared with the section label.
        const int first = value->mapTo(row, QPoint(ink.first, 0)).x();
        const int last = value->mapTo(row, QPoint(ink.last, 0)).x();
        // Measured on the side where the two meet. From left to right, a label ending at 90 and
        // ink starting at 98 give 8; from right to left, a label starting at 430 and ink ending at
        // 422 give 8 as well.
        const int gap = rtl ? pill.left() - last : first - pill.right();
        // Zero or less would mean that the text touches or overlaps the label; more than 12 that
        // it has drifted away from it.
        QVERIFY2(gap > 0 && gap <= 12, qPrintable(QString("label %1..%2, text %3..%4")
                                                      .arg(pill.left()).arg(pill.right()).arg(first).arg(last)));
    }

    void theDateLineFollowsTheDateFormat() {
        Appointment a = upcoming("d1");
        // A fixed date with a one-digit day and month shows the padding: the month is written 02
        // and the day 5 in both formats, and only their order changes. 14:30 becomes 02:30 PM.
        a.date = QDateTime(QDate(2024, 2, 5), QTime(14, 30));
        AppointmentCard card(a, {}, std::nullopt, 1);
        QCOMPARE(card.dateLine(), QString("Mon 5/02 2024 - 02:30 PM"));
        // The same card gives the new form, so the format is not fixed when the card is built.
        setDateFormat("MM/dd/yyyy");
        QCOMPARE(card.dateLine(), QString("Mon 02/5 2024 - 02:30 PM"));
    }

    void tickingSavesTheAppointment() {
        appointments().observableDict.set(upcoming("a1"));
        // The card gets the value from the store, and the result is read from the store again
        // after the click, not from the copy given to the card.
        AppointmentCard card(*appointments().get("a1"), {}, std::nullopt, 1);
        card.show();
        card.checkBox()->click();
        QVERIFY(test::runQueued());
        QVERIFY(appointments().get("a1")->isDone);
        QVERIFY(card.checkBox()->isChecked());
        // The card has no parent, so window() is the card itself; an error dialog would be found
        // under it.
        QVERIFY(!card.window()->findChild<QDialog*>("saveErrorDialog"));
    }

    void aRefusedSaveRevertsAndShowsWhy() {
        // Unticking a past appointment breaks the future-date rule.
        Appointment past = upcoming("a2");
        past.date = QDateTime(clock::now().date().addDays(-2), QTime(10, 0));
        // Being done is what lets a past appointment be valid, so the store holds a valid record
        // until the click takes that away.
        past.isDone = true;
        appointments().observableDict.set(past);
        QWidget window;
        window.resize(600, 500);
        // The window is the parent, so it owns the card and deletes it at the end of the test.
        auto* card = new AppointmentCard(past, {}, std::nullopt, 1, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        card->checkBox()->click();
        // The refusal arrives with the save's result.
        QVERIFY(test::runQueued());
        // Back to ticked: the click had cleared the box, and the refusal restores it to match the
        // stored record.
        QVERIFY(card->checkBox()->isChecked());
        QVERIFY(appointments().get("a2")->isDone);
        QDialog* dialog = nullptr;
        // The search is repeated on each try, because the dialog does not exist until the failure
        // is reported. The inner parentheses make the assignment a condition of its own, and the
        // pointer is kept for the checks below.
        QTRY_VERIFY((dialog = window.findChild<QDialog*>("saveErrorDialog")) && dialog->isVisible());
        QStringList texts;
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        QVERIFY2(texts.contains("Appointment time must be in the future unless it is marked as done."),
                 qPrintable(texts.join(" | ")));
    }

    void aFailedWriteUnticksAndShowsWhy() {
        appointments().observableDict.set(upcoming("a3"));
        QWidget window;
        window.resize(600, 500);
        auto* card = new AppointmentCard(*appointments().get("a3"), {}, std::nullopt, 1, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A database that takes no writes.
        auto db = db::DatabaseHelper::database();
        // Opening the database is asynchronous: value() may be read only after the wait.
        QVERIFY(test::waitSettled(db));
        // With query_only on, SQLite refuses writes on this connection but still reads. The
        // appointment is valid, so the save passes the rules and fails only at the write.
        QVERIFY(test::waitSettled(db.value().execute("PRAGMA query_only = ON")));
        card->checkBox()->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QDialog*>("saveErrorDialog")) && dialog->isVisible());
        // Turned off before the checks that follow, so that a failure among them does not leave
        // the database refusing writes for later tests.
        QVERIFY(test::waitSettled(db.value().execute("PRAGMA query_only = OFF")));
        // The failed write has to be undone in three places: the box, the card's own copy of the
        // appointment, and the store.
        QVERIFY(!card->checkBox()->isChecked());
        QVERIFY(!card->appointment().isDone);
        QVERIFY(!appointments().get("a3")->isDone);
        QStringList texts;
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        // Part of SQLite's own error text, so the reason shown is the database's and not a general
        // message.
        QVERIFY2(texts.join(" ").contains("readonly"), qPrintable(texts.join(" | ")));
    }

    void theOpenButtonAndEntriesOpenTheirRecords() {
        QStringList opened;
        // The lambdas write to a local list by reference; cleanup() drops them after the test.
        _openers->appointment = [&](const std::optional<Appointment>& a) { opened << "appointment:" + a->id; };
        _openers->patient = [&](const std::optional<Patient>& p) { opened << "patient:" + p->id; };
        _openers->doctor = [&](const std::optional<Doctor>& d) { opened << "doctor:" + d->id; };
        AppointmentCard card(upcoming("o1"), {}, std::nullopt, 1);
        card.resize(500, 400);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTest::mouseClick(card.findChild<QToolButton*>("acOpen"), Qt::LeftButton);
        QWidget* patient = card.findChild<QWidget*>("acSection_patient");
        QWidget* doctors = card.findChild<QWidget*>("acSection_doctors");
        // Clicked near the top left corner; without a point, QTest would click the middle of the
        // widget.
        QTest::mouseClick(patient->findChild<ItemTitle*>(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(doctors->findChild<ItemTitle*>(), Qt::LeftButton, {}, QPoint(5, 5));
        // One entry for each click and in the same order, so a click that opened two records, or
        // the wrong one, would show.
        QCOMPARE(opened, (QStringList{"appointment:o1", "patient:p1", "doctor:d1"}));
    }

    void aListOfCardsStacksInOrder() {
        QWidget list;
        auto* layout = new QVBoxLayout(&list);
        Appointment second = full("l2");
        second.price = 80;
        second.paid = 100;
        Appointment third = upcoming("l3");
        third.date = QDateTime(clock::now().date().addDays(-4), QTime(9, 15));
        const QList<Appointment> shown{upcoming("l1"), second, third};
        for (int i = 0; i < shown.size(); ++i) {
            std::optional<QString> gap;
            // The last card has no following one to measure to, so it gets no gap. Three cards
            // give two lines, "2 days" and "3 days", which is the count checked below.
            if (i + 1 < shown.size()) gap = QString("%1 days").arg(i + 2);
            layout->addWidget(new AppointmentCard(shown[i], {S::patient}, gap, i + 1));
        }
        layout->addStretch(1);
        // The height is the layout's own wish, so the cards are not squeezed together.
        list.resize(420, list.sizeHint().height());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QList<AppointmentCard*> cards = list.findChildren<AppointmentCard*>();
        QCOMPARE(cards.size(), 3);
        // Children are found in the order they were added, so each card must start no higher than
        // the bottom of the one before it.
        for (int i = 1; i < cards.size(); ++i) QVERIFY(cards[i]->geometry().top() >= cards[i - 1]->geometry().bottom());
        QCOMPARE(list.findChildren<TimeDifference*>().size(), 2);
        // The picture is saved only when this variable names a folder; an ordinary run writes
        // nothing.
        const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(list.grab().save(dir + "/appointment_cards.png"));
    }

    void theFooterStartsAPresetAppointment_data() {
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("doctor");
        // An empty text in the table stands for no preset; the test turns it into nullopt for the
        // footer.
        QTest::newRow("patient's list") << "p1" << "";
        QTest::newRow("doctor's list") << "" << "d1";
    }
    void theFooterStartsAPresetAppointment() {
        QFETCH(QString, patient);
        QFETCH(QString, doctor);
        QList<Appointment> opened;
        _openers->appointment = [&](const std::optional<Appointment>& a) { opened << *a; };
        AppointmentsListFooter footer(patient.isEmpty() ? std::nullopt : std::optional<QString>(patient),
                                      doctor.isEmpty() ? std::nullopt : std::optional<QString>(doctor));
        footer.addButton()->click();
        // The click opens one appointment through the fake opener. It carries the preset side and
        // leaves the other empty: a patient's list gives no doctors, and a doctor's list gives no
        // patient.
        QCOMPARE(opened.size(), 1);
        const Appointment& a = opened[0];
        QCOMPARE(a.patientID, patient.isEmpty() ? std::nullopt : std::optional<QString>(patient));
        QCOMPARE(a.operatorsIDs, doctor.isEmpty() ? QStringList{} : QStringList{doctor});
        // The new appointment already has an id of 15 characters when it is opened.
        QCOMPARE(a.id.size(), 15);
        QVERIFY(!a.isDone);
        // Trimmed, because the button's text may have spaces around it that do not matter here.
        QCOMPARE(footer.addButton()->text().trimmed(), QString("Add Appointment"));
    }
};

KALVO_UI_TEST_MAIN(TestAppointmentCard)
#include "test_appointment_card.moc"

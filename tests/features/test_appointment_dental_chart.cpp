// The appointment's dental chart tab over the real stores and photo folder:
// picking, switching and removing teeth, the chart's selection beside the
// active tooth, the procedures and their colours, notes that stay with
// their tooth, the dentitions shown by age, side by side or stacked by
// width, and each tooth's photos: the limit of eight, the link dialog, and
// a photo landing on the tooth that was active when it was asked for.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/image_picker.h"
#include "core/current_user.h"
#include "features/appointments/appointment_dental_chart.h"
#include "features/appointments/procedure_templates.h"
#include "features/appointments/tooth_media.h"
#include "features/appointments/tooth_media_views.h"
#include "support/store_fixture.h"
#include "support/fake_current_user.h"
#include "support/installed_seam.h"
#include "support/photo_fixtures.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "teeth_selector/teeth_selector.h"
#include "utils/clock.h"
#include "utils/colors.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// A picker whose picks the test answers when it likes.
class HeldPicker : public ImagePicker {
public:
    // The limit passed to each pickImages call, in call order. Camera shots leave no entry here,
    // so a test can tell the two ways of asking apart.
    QList<int> limits;
    // The unanswered picks of both kinds, gallery and camera, in one list in the order they were
    // asked for. A test answers one by resolving its promise; a pick it never resolves simply
    // stays pending.
    QList<Promise<QStringList>> picks;
    // Answers nothing by itself: it stores a new promise and hands back its pending side, so the
    // caller waits until the test resolves that entry of picks. This is what lets a test change
    // the active tooth between the press and the answer.
    Pending<QStringList> pickImages(QWidget*, int limit) override {
        limits << limit;
        picks << Promise<QStringList>();
        return picks.last().pending();
    }
    // What hasCamera reports. It is false in a fresh picker, and init makes a fresh one for every
    // run, so a test that wants a camera sets it before it opens the tab.
    bool camera = false;
    int cameraShots = 0;
    bool hasCamera() const override { return camera; }
    // Counts the shot and queues its promise in the same list as the gallery picks, so after a
    // camera press picks.last() is the camera's. No limit is passed here, hence the separate
    // counter.
    Pending<QStringList> takeCameraPhoto(QWidget*) override {
        ++cameraShots;
        picks << Promise<QStringList>();
        return picks.last().pending();
    }
};

// Numbers from 0: names("held", 2) gives held0.jpg and held1.jpg, and a count of 0 gives an empty
// list. A shorter list is the start of a longer one with the same stem, which theLinkDialog uses
// to make gallery photos that are already linked.
QStringList names(const QString& stem, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QString("%1%2.jpg").arg(stem).arg(i);
    return list;
}

// The fill expected for the active tooth. It is also the colour of the rootCanal status, so a test
// that wants to see a status colour must first make another tooth active.
QColor orange() { return accentOrange().normal; }
QColor blue() { return accentBlue().normal; }

}  // namespace

// Each test prepares _copy, opens a tab on it with show(), works the widgets and then reads the
// outcome from both _copy and the tab. Presses and taps are mostly followed by test::runQueued(),
// so that queued work is done before the checks; where it is left out, the check demands that the
// effect is there at once.
class TestAppointmentDentalChart : public QObject {
    Q_OBJECT
    // The logged-in user while it holds one; nobody otherwise.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};

    // Members are destroyed in reverse order, so this outlives the picker, the appointment and the
    // tab declared below it.
    test::TemporaryHome _home;
    // Shared with the installed seam: the tab asks this very object, and the test reads its limits
    // and resolves its picks.
    std::shared_ptr<HeldPicker> _picker;
    // Held by pointer so that init can install a new picker for each run. Assigning a new slot
    // builds it before the old one is destroyed, so cleanup empties the pointer first and two
    // installations never overlap.
    std::unique_ptr<test::InstalledSeam<ImagePicker>> _pickerSlot;
    // The tab writes its changes straight into this object, with no save step in between, so the
    // tests read results here. It has to outlive the tab and is therefore declared before it.
    Appointment _copy;
    // What the tab passed to its notification callback since init, in order and with repeats, so a
    // test can check how often a message was raised as well as its text.
    QStringList _notifications;
    // Declared last so that it is destroyed first, while the appointment and the list its callback
    // writes to still exist.
    std::unique_ptr<AppointmentDentalChart> _tab;

    // Builds a new tab over the same _copy, so a second call in a test stands for closing the
    // appointment and opening it again. The earlier tab is destroyed by the assignment, and
    // pointers to it or its widgets are dead from then on. The default width of 600 gives the
    // stacked layout, as the side by side one starts at 900.
    AppointmentDentalChart* show(int width = 600) {
        _tab = std::make_unique<AppointmentDentalChart>(_copy, [this](const QString& t) { _notifications << t; });
        _tab->resize(width, 1400);
        _tab->show();
        return _tab.get();
    }
    // Keeps the stored order, so comparing with a list also checks that new teeth are appended and
    // that removal leaves the rest in place.
    QStringList entryTeeth() const {
        QStringList teeth;
        for (const AppointmentToothEntry& e : _copy.toothEntries) teeth << e.toothId;
        return teeth;
    }
    // Makes a small source photo directly in the documents folder, outside the appointment's own
    // folder, so finding the file there later proves that it was copied. A name used before is not
    // written again.
    QString picture(const QString& name) const {
        const QString path = paths::documentsDir() + "/" + name;
        if (!QFile::exists(path)) test::writeJpeg(path, test::twoColourImage(40, 30, Qt::red, Qt::white));
        return path;
    }

private slots:
    // Runs once for the whole class: the stores stay started throughout and are merely emptied
    // after each run.
    void initTestCase() { QVERIFY(test::StoreSet::startProgramStores()); }
    // Qt Test calls this before every test function, and again for every data row, so no row sees
    // the teeth, picks or messages of the one before.
    void init() {
        _picker = std::make_shared<HeldPicker>();
        _pickerSlot = std::make_unique<test::InstalledSeam<ImagePicker>>(imagePickerSeam(), _picker);
        _user.install(std::make_shared<test::FakeCurrentUser>("admin"));
        _copy = Appointment();
        // A fixed id, because the photo test looks for the copied file in the folder named after
        // it.
        _copy.id = "appt00000000001";
        _notifications.clear();
    }
    // The tab goes first, while the picker, the stores and the user it was opened with are still
    // in place. Picks that a test left unanswered are still held by _picker until the next init
    // replaces it.
    void cleanup() {
        _tab.reset();
        _pickerSlot.reset();
        test::StoreSet::clearProgramStores();
        _user.clear();
    }

    // Tapping a tooth makes it the active one with an entry; a chip makes
    // another active (orange) while the chart keeps its own selection
    // (blue); tapping the chart's tooth again leaves none active.
    void selectingAndSwitchingTeeth() {
        AppointmentDentalChart* tab = show();
        QVERIFY(tab->chips().isEmpty());
        QVERIFY(tab->pane()->findChild<QWidget*>("noTeethSelectedCard"));
        TeethSelector* chart = tab->chart();

        chart->tap("11");
        QVERIFY(test::runQueued());
        QCOMPARE(entryTeeth(), QStringList{"11"});
        QCOMPARE(tab->activeToothId(), std::optional<QString>("11"));
        QCOMPARE(tab->paneTitle()->text(), QString("Permanent Upper Right Central Incisor"));
        QVERIFY(chart->teeth().tooth("11").selected);
        QCOMPARE(tab->chips().size(), 1);
        QCOMPARE(tab->chips().first()->text(), QString("Permanent Upper Right Central Incisor"));

        // The chart holds a single selection of its own: tapping 21 takes it over from 11, while
        // the entry of 11 stays and the new one is appended.
        chart->tap("21");
        QVERIFY(test::runQueued());
        QCOMPARE(entryTeeth(), (QStringList{"11", "21"}));
        QCOMPARE(tab->activeToothId(), std::optional<QString>("21"));
        // The chip of 11: 11 active and orange, 21 still the chart's (blue).
        tab->chips().first()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(tab->activeToothId(), std::optional<QString>("11"));
        // Two separate channels meet here: fillColors carries the colour of a tooth by its id,
        // while selectedColor paints the tooth the chart itself has selected. Orange on 11
        // therefore doesn't need 11 to be selected.
        QCOMPARE(chart->parameters().fillColors.value("11"), orange());
        QVERIFY(chart->teeth().tooth("21").selected);
        QVERIFY(!chart->teeth().tooth("11").selected);
        QCOMPARE(chart->parameters().selectedColor, blue());
        QCOMPARE(chart->parameters().unselectedColor, QColor::fromRgba(0xFF9E9E9E));
        // The redraws so far kept the same chart widget; were it rebuilt, the selection it holds
        // would be lost and the chart pointer used below would dangle.
        QCOMPARE(tab->chart(), chart);

        // The chart's tooth tapped again: none active, the entries stay.
        chart->tap("21");
        QVERIFY(test::runQueued());
        QVERIFY(!tab->activeToothId());
        QVERIFY(tab->pane()->findChild<QWidget*>("noTeethSelectedCard"));
        QCOMPARE(entryTeeth(), (QStringList{"11", "21"}));
        QCOMPARE(tab->chips().size(), 2);
        // With no status stored, a tooth that is neither active nor selected falls back to the
        // blue that statusColor gives an empty status.
        QCOMPARE(chart->parameters().fillColors.value("21"), blue());
        // Opened again, the first entry is active.
        show();
        // The active tooth of a new tab comes from the entries, not from the chart: 11 is first in
        // the list, though 21 was the last one tapped and the chart starts with nothing selected.
        QCOMPARE(_tab->activeToothId(), std::optional<QString>("11"));
        QVERIFY(_tab->chart()->teeth().selectedIds().isEmpty());
    }

    // An empty activeAfter means that no tooth is active. Otherwise the first entry left takes
    // over: from 36, 11, 46, removing 11 activates 36, and removing 36 activates 11.
    void removingTheActiveTooth_data() {
        QTest::addColumn<QStringList>("teeth");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("activeAfter");
        QTest::newRow("the only one") << QStringList{"36"} << "36" << QStringList() << "";
        QTest::newRow("one of three") << QStringList{"36", "11", "46"} << "11" << QStringList{"36", "46"} << "36";
        QTest::newRow("the first of three") << QStringList{"36", "11", "46"} << "36" << QStringList{"11", "46"}
                                            << "11";
    }
    void removingTheActiveTooth() {
        QFETCH(QStringList, teeth);
        QFETCH(QString, active);
        QFETCH(QStringList, left);
        QFETCH(QString, activeAfter);
        for (const QString& t : teeth) _copy.toothEntries << AppointmentToothEntry(t, "", "notes of " + t);
        // In the two rows that remove 36, the tooth taken away holds a photo, and it must go
        // without any further question. In the row that removes 11, the photo belongs to a tooth
        // that stays.
        _copy.toothEntries.first().mediaPaths = {"kept.jpg"};
        AppointmentDentalChart* tab = show();
        // In the rows for 36 that tooth is already active from opening the tab. Selecting it again
        // must leave it active, unlike a second tap on the chart, or the remove button would have
        // nothing to remove.
        tab->selectTooth(active);
        QVERIFY(test::runQueued());
        tab->removeButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(entryTeeth(), left);
        QCOMPARE(tab->activeToothId().value_or(QString()), activeAfter);
        QCOMPARE(tab->chips().size(), left.size());
        // The notes box exists even with no active tooth and is then empty. The text differs for
        // each tooth, so this also catches a box still showing the notes of the removed one.
        QCOMPARE(tab->notesBox()->toPlainText(), activeAfter.isEmpty() ? QString() : "notes of " + activeAfter);
        if (left.isEmpty()) QVERIFY(tab->pane()->findChild<QWidget*>("noTeethSelectedCard"));
    }

    // Closing only clears the active tooth, in contrast to the remove button, which takes the
    // entry out of the appointment too.
    void theCloseButtonKeepsTheEntries() {
        _copy.toothEntries = {AppointmentToothEntry("36")};
        AppointmentDentalChart* tab = show();
        QCOMPARE(tab->activeToothId(), std::optional<QString>("36"));
        tab->closeButton()->click();
        QVERIFY(test::runQueued());
        QVERIFY(!tab->activeToothId());
        QCOMPARE(entryTeeth(), QStringList{"36"});
        QVERIFY(tab->notesBox()->toPlainText().isEmpty());
    }

    // Status colours compare without case; the template buttons only
    // highlight the status as stored.
    void statusColours_data() {
        // The highlighted column holds the procedure whose button should be lit, empty for none.
        // So "Extraction" expects the red of an extraction but no lit button.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("new entry") << "" << accentBlue().normal << "";
        QTest::newRow("filling") << "filling" << accentBlue().normal << "filling";
        QTest::newRow("extraction") << "extraction" << accentRed().normal << "extraction";
        QTest::newRow("Extraction") << "Extraction" << accentRed().normal << "";
        QTest::newRow("cleaning") << "cleaning" << accentGreen().normal << "cleaning";
        QTest::newRow("rootCanal") << "rootCanal" << accentOrange().normal << "rootCanal";
        QTest::newRow("ROOTCANAL") << "ROOTCANAL" << accentOrange().normal << "";
        QTest::newRow("checkup") << "checkup" << accentTeal().normal << "checkup";
        QTest::newRow("crown") << "crown" << accentPurple().normal << "crown";
        // An unknown status gets the same blue as a filling and a new entry, so the colour alone
        // doesn't identify a filling.
        QTest::newRow("something else") << "bridge" << accentBlue().normal << "";
    }
    void statusColours() {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QFETCH(QString, highlighted);
        QCOMPARE(statusColor(status), colour);
        _copy.toothEntries = {AppointmentToothEntry("46", status), AppointmentToothEntry("36")};
        AppointmentDentalChart* tab = show();
        // 46 is active (orange); 36 shows nothing but its own status.
        tab->selectTooth("36");
        QVERIFY(test::runQueued());
        QCOMPARE(tab->chart()->parameters().fillColors.value("46"), colour);
        // The template buttons show the status of the active tooth, so 46 has to be active again
        // before they are read.
        tab->selectTooth("46");
        QVERIFY(test::runQueued());
        // Every lit button is collected instead of looking at the expected one alone, so a second
        // button lit by mistake fails the comparison.
        QStringList lit;
        for (QPushButton* b : tab->templateButtons())
            if (b->property("highlighted").toBool()) lit << b->objectName();
        QCOMPARE(lit, highlighted.isEmpty() ? QStringList() : QStringList{"procedure_" + highlighted});
    }

    void aTemplateSetsTheStatus() {
        _copy.toothEntries = {AppointmentToothEntry("46")};
        AppointmentDentalChart* tab = show();
        QStringList order;
        // Drops the 10 characters of "procedure_", so "procedure_filling" becomes "filling". The
        // order compared is the order of the buttons on the tab.
        for (QPushButton* b : tab->templateButtons()) order << b->objectName().mid(10);
        QCOMPARE(order, (QStringList{"filling", "extraction", "cleaning", "rootCanal", "checkup", "crown"}));
        tab->findChild<QPushButton*>("procedure_extraction")->click();
        QVERIFY(test::runQueued());
        QCOMPARE(_copy.toothEntries.first().status, QString("extraction"));
        QVERIFY(tab->findChild<QPushButton*>("procedure_extraction")->property("highlighted").toBool());
        // The status is replaced, not added to: after this press the entry holds "crown" and
        // nothing of "extraction". The button is looked up by name for each use, so no pointer has
        // to survive a redraw.
        tab->findChild<QPushButton*>("procedure_crown")->click();
        QVERIFY(test::runQueued());
        QCOMPARE(_copy.toothEntries.first().status, QString("crown"));
        // No queued work is run before the check: the click itself must write the flag into the
        // entry.
        tab->followUpBox()->click();
        QVERIFY(_copy.toothEntries.first().followUpNeeded);
    }

    // The first digit is the quadrant and the second the tooth in it: 85 is quadrant 8, primary
    // lower right, and its fifth tooth, the second molar. An id of one character comes back as it
    // is, while an impossible quadrant or tooth gives an empty name.
    void toothNames_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("11") << "11" << "Permanent Upper Right Central Incisor";
        QTest::newRow("85") << "85" << "Primary Lower Right Second Molar";
        QTest::newRow("51") << "51" << "Primary Upper Right Central Incisor";
        QTest::newRow("one character") << "1" << "1";
        QTest::newRow("quadrant 0") << "09" << "";
        // Above 4: the primary names, which have a fifth tooth.
        QTest::newRow("quadrant 9") << "95" << "Second Molar";
        QTest::newRow("quadrant 9, no such tooth") << "97" << "";
    }
    void toothNames() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QCOMPARE(toothName(id), name);
    }

    // Notes typed for a tooth stay with it across chips; typing redraws
    // nothing, so the box keeps the focus.
    void notesFollowTheirTooth() {
        // Both taps come before any queued work runs, and each must still leave its entry: 11 at
        // index 0 and 21 at index 1, which the chips and the checks at the end rely on.
        AppointmentDentalChart* tab = show();
        tab->chart()->tap("11");
        tab->chart()->tap("21");
        QVERIFY(test::runQueued());
        tab->selectTooth("11");
        QVERIFY(test::runQueued());
        QPlainTextEdit* notes = tab->notesBox();
        notes->setFocus();
        QTest::keyClicks(notes, "Chipped edge");
        QCOMPARE(tab->notesBox(), notes);
        QCOMPARE(tab->chips().size(), 2);
        tab->chips().at(1)->click();
        QVERIFY(test::runQueued());
        QVERIFY(tab->notesBox()->toPlainText().isEmpty());
        // The box is asked for again after the change of tooth, since the one fetched earlier need
        // not be the one now shown.
        QTest::keyClicks(tab->notesBox(), "Sensitive");
        tab->chips().at(0)->click();
        QVERIFY(test::runQueued());
        QCOMPARE(tab->notesBox()->toPlainText(), QString("Chipped edge"));
        QCOMPARE(_copy.toothEntries.at(0).notes, QString("Chipped edge"));
        QCOMPARE(_copy.toothEntries.at(1).notes, QString("Sensitive"));
    }

    // An age of -1 stands for an appointment without a patient, which shows permanent teeth only.
    // The other rows sit on either side of the limit: 13 still shows primary teeth, 14 no longer
    // does.
    void primaryTeethByAge_data() {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("primary");
        QTest::newRow("13") << 13 << true;
        QTest::newRow("14") << 14 << false;
        QTest::newRow("no patient") << -1 << false;
    }
    void primaryTeethByAge() {
        QFETCH(int, age);
        QFETCH(bool, primary);
        if (age >= 0) {
            Patient p;
            p.id = "kid";
            p.setTitle("Kid");
            // The birth is stored as a year alone, so the age is a difference of years: in 2030
            // the row for 13 stores 2017. The year comes from the program's clock, which keeps the
            // rows valid in any year.
            p.birth = clock::now().date().year() - age;
            // The patient must be in the store before the tab opens, because the primary teeth are
            // already expected right after show().
            QVERIFY(test::waitSettled(patients().set(p)));
            _copy.patientID = "kid";
        }
        AppointmentDentalChart* tab = show();
        QCOMPARE(tab->showsPrimary(), primary);
        QVERIFY(tab->showsPermanent());
        QCOMPARE(tab->chart()->parameters().showPrimary, primary);
        QCOMPARE(tab->chart()->isToothShown("51"), primary);
        // Permanent teeth are shown at first, so this click unticks the box. The chart must follow
        // at once, without queued work.
        tab->permanentBox()->click();
        QVERIFY(!tab->chart()->parameters().showPermanent);
        QVERIFY(!tab->chart()->isToothShown("11"));
    }

    // The chart is a square of at most 600. Stacked, it takes the width up to that: 899 gives 600
    // and 420 gives 420. Side by side, the pane and the spacing come off first: 900 leaves 490,
    // and 1400 reaches the cap again.
    void sideBySideOrStacked_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<int>("chartSide");
        QTest::newRow("899") << 899 << false << 600;
        QTest::newRow("900") << 900 << true << 490;
        QTest::newRow("1400") << 1400 << true << 600;
        QTest::newRow("420") << 420 << false << 420;
    }
    void sideBySideOrStacked() {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QFETCH(int, chartSide);
        _copy.toothEntries = {AppointmentToothEntry("36")};
        AppointmentDentalChart* tab = show(width);
        QVERIFY(test::runQueued());
        QCOMPARE(tab->isSideBySide(), sideBySide);
        QCOMPARE(tab->chart()->width(), chartSide);
        QCOMPARE(tab->chart()->height(), chartSide);
        // Both corners are taken in the tab's coordinates, as the two widgets need not share a
        // parent and their own positions could not be compared.
        const QPoint chartAt = tab->chart()->mapTo(tab, QPoint(0, 0));
        const QPoint paneAt = tab->pane()->mapTo(tab, QPoint(0, 0));
        if (sideBySide) {
            QCOMPARE(tab->pane()->width(), AppointmentDentalChart::kPaneWidth);
            QVERIFY(paneAt.x() > chartAt.x());
        } else {
            // The last pixel row of the chart is its top plus the side minus 1. With the chart at
            // 0 and a side of 600 that is 599, so the pane may start at 600 at the earliest.
            QVERIFY(paneAt.y() > chartAt.y() + chartSide - 1);
        }
    }

    // Seven photos ask for one more; eight ask nothing and only raise the
    // notification, from the computer and from the camera alike.
    void theMediaLimit_data() {
        // The asked column lists the limits the picker should receive, 8 less the photos held. An
        // empty list means that it isn't called at all, which differs from being asked for 0.
        QTest::addColumn<int>("held");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("7 held") << 7 << QList<int>{1};
        QTest::newRow("8 held") << 8 << QList<int>();
        QTest::newRow("none held") << 0 << QList<int>{8};
    }
    void theMediaLimit() {
        QFETCH(int, held);
        QFETCH(QList<int>, asked);
        _picker->camera = true;
        AppointmentToothEntry entry("36");
        entry.mediaPaths = names("held", held);
        _copy.toothEntries = {entry};
        AppointmentDentalChart* tab = show();
        QCOMPARE(tab->thumbnails().size(), held);
        // Neither pick is answered in this test, so the number of photos held is the same for the
        // camera press as for this one.
        tab->deviceButton()->click();
        QVERIFY(tab->cameraButton());
        tab->cameraButton()->click();
        // One limit at most for two presses, because the camera pick is counted in cameraShots
        // instead.
        QCOMPARE(_picker->limits, asked);
        const bool full = held == 8;
        QCOMPARE(_picker->cameraShots, full ? 0 : 1);
        QCOMPARE(_notifications, full ? (QStringList{"Media limit reached for this tooth.",
                                                     "Media limit reached for this tooth."})
                                      : QStringList());
        // And the tab says so under the buttons.
        QVERIFY(tab->mediaNotice());
        // The notice widget is there in every row and is merely hidden while there is nothing to
        // say, so its visibility is checked and not its existence.
        QCOMPARE(tab->mediaNotice()->isVisibleTo(tab), full);
        if (full) QCOMPARE(tab->mediaNotice()->message(), QString("Media limit reached for this tooth."));
        // The buttons stay enabled at the limit.
        QVERIFY(tab->deviceButton()->isEnabled());
    }

    // The camera button shows also where there is no camera.
    void theCameraButton() {
        // The picker is left as init made it, with hasCamera() false, which is the case this test
        // is about.
        _copy.toothEntries = {AppointmentToothEntry("36")};
        AppointmentDentalChart* tab = show();
        QVERIFY(tab->cameraButton());
        QVERIFY(tab->cameraButton()->isVisible());
        QVERIFY(tab->deviceButton()->isVisible());
        QVERIFY(tab->linkButton()->isVisible());
    }

    // With 6 held and 10 other gallery photos, two can be chosen at a time;
    // Add gives them in the order they were chosen.
    void theLinkDialog() {
        AppointmentToothEntry entry("36");
        entry.mediaPaths = names("held", 6);
        _copy.toothEntries = {entry};
        // Twelve gallery photos, of which held0.jpg and held1.jpg are already linked to the tooth.
        // The dialog leaves those two out, so ten are listed and gallery0.jpg comes first.
        _copy.imgs = names("held", 2) + names("gallery", 10);
        AppointmentDentalChart* tab = show();
        tab->linkButton()->click();
        ToothMediaLinkDialog* dialog = tab->linkDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("mediaDialogHint")->text(),
                 QString("Select up to 8 images already stored in this appointment."));
        QListWidget* list = dialog->list();
        QCOMPARE(list->count(), 10);
        QCOMPARE(list->item(0)->text(), QString("gallery0.jpg"));
        QVERIFY(!dialog->addButton()->isEnabled());
        list->item(5)->setCheckState(Qt::Checked);
        QVERIFY(dialog->addButton()->isEnabled());
        list->item(2)->setCheckState(Qt::Checked);
        // With 6 linked and 2 chosen the tooth is at 8, so the eight rows not chosen are disabled
        // and the two still enabled are the chosen ones.
        int enabled = 0;
        for (int i = 0; i < list->count(); ++i) enabled += list->item(i)->flags().testFlag(Qt::ItemIsEnabled) ? 1 : 0;
        QCOMPARE(enabled, 2);
        // A chosen one can be unchosen, which frees a place again.
        QVERIFY(list->item(5)->flags().testFlag(Qt::ItemIsEnabled));
        list->item(5)->setCheckState(Qt::Unchecked);
        QVERIFY(list->item(7)->flags().testFlag(Qt::ItemIsEnabled));
        list->item(7)->setCheckState(Qt::Checked);
        // Photo 5 was chosen first and then dropped, so 2 and then 7 remain.
        QCOMPARE(dialog->chosen(), (QStringList{"gallery2.jpg", "gallery7.jpg"}));
        dialog->addButton()->click();
        QVERIFY(test::runQueued());
        // The chosen photos are appended after the six already linked, whose order doesn't change.
        QCOMPARE(_copy.toothEntries.first().mediaPaths, names("held", 6) + QStringList({"gallery2.jpg", "gallery7.jpg"}));
        QCOMPARE(_tab->thumbnails().size(), 8);
        // Filling the last places through the dialog is no breach of the limit, so nothing is
        // announced on reaching 8.
        QVERIFY(_notifications.isEmpty());
    }

    void aToothLinkingEveryPhotoGetsNoDialog() {
        AppointmentToothEntry entry("36");
        entry.mediaPaths = {"a.jpg", "b.jpg"};
        _copy.toothEntries = {entry};
        // The same two photos in the other order: what counts is whether a name is linked, not its
        // position. The gallery isn't empty, yet nothing in it is left to link.
        _copy.imgs = {"b.jpg", "a.jpg"};
        AppointmentDentalChart* tab = show();
        tab->linkButton()->click();
        QVERIFY(!tab->linkDialog());
        QCOMPARE(_notifications, QStringList{"No appointment-level media available"});
        QVERIFY(tab->mediaNotice()->isVisibleTo(tab));
        QCOMPARE(tab->mediaNotice()->message(), QString("No appointment-level media available"));
        // Closed, it stays closed until a button has something to say again.
        emit tab->mediaNotice()->closeRequested();
        QVERIFY(!tab->mediaNotice()->isVisibleTo(tab));
        tab->linkButton()->click();
        QVERIFY(tab->mediaNotice()->isVisibleTo(tab));
    }

    // Unlike the device and camera buttons, the link button still opens its dialog at the limit;
    // there the limit shows as rows that are all disabled.
    void aFullToothsLinkDialogOffersNothing() {
        AppointmentToothEntry entry("36");
        entry.mediaPaths = names("held", 8);
        _copy.toothEntries = {entry};
        _copy.imgs = names("gallery", 3);
        AppointmentDentalChart* tab = show();
        tab->linkButton()->click();
        QVERIFY(tab->linkDialog());
        for (int i = 0; i < tab->linkDialog()->list()->count(); ++i)
            QVERIFY(!tab->linkDialog()->list()->item(i)->flags().testFlag(Qt::ItemIsEnabled));
        tab->linkDialog()->reject();
        QVERIFY(test::runQueued());
        QCOMPARE(_copy.toothEntries.first().mediaPaths.size(), 8);
    }

    // A photo goes to the tooth active when its button was pressed, even
    // when another tooth is active by the time the picker answers; the
    // file itself is copied into the appointment's folder.
    void aPhotoLandsOnTheToothOfThePress() {
        _copy.toothEntries = {AppointmentToothEntry("11"), AppointmentToothEntry("21")};
        AppointmentDentalChart* tab = show();
        QCOMPARE(tab->activeToothId(), std::optional<QString>("11"));
        tab->deviceButton()->click();
        // The active tooth changes while the pick is still open, so a tab that looked up the
        // active tooth only when the answer came would give the photo to 21.
        tab->selectTooth("21");
        QVERIFY(test::runQueued());
        QCOMPARE(_picker->picks.size(), 1);
        _picker->picks.first().resolve(QStringList{picture("molar.jpg")});
        // The photo arrives some time after the pick is answered, so this keeps running the event
        // loop until the entry has it or the wait times out.
        QTRY_COMPARE(_copy.toothEntries.at(0).mediaPaths.size(), 1);
        QVERIFY(_copy.toothEntries.at(1).mediaPaths.isEmpty());
        // The stored name is read back, not assumed to be molar.jpg, and the copy is looked for
        // under that name.
        const QString name = _copy.toothEntries.at(0).mediaPaths.first();
        QVERIFY(QFile::exists(paths::documentsDir() + "/kalvo_files/appointments/" + _copy.id + "/" + name));
        // Not in the gallery.
        QVERIFY(_copy.imgs.isEmpty());
        QCOMPARE(tab->activeToothId(), std::optional<QString>("21"));

        // A tooth removed while its pick runs gets nothing, and no other does.
        tab->selectTooth("11");
        QVERIFY(test::runQueued());
        tab->deviceButton()->click();
        tab->removeActiveTooth();
        QVERIFY(test::runQueued());
        // The list still holds the first pick, already answered, so the open one is the last.
        _picker->picks.last().resolve(QStringList{picture("gone.jpg")});
        // There is no event to wait for when nothing should happen. The second round lets work
        // queued by the first run too, so a photo landing late on 21 has a chance to show.
        QVERIFY(test::runQueued());
        QVERIFY(test::runQueued());
        QCOMPARE(entryTeeth(), QStringList{"21"});
        QVERIFY(_copy.toothEntries.first().mediaPaths.isEmpty());
    }

    // Removing a photo from a tooth drops its first occurrence and keeps
    // the file and the gallery.
    void removingAPhotoFromATooth() {
        AppointmentToothEntry entry("36");
        entry.mediaPaths = {"a.jpg", "b.jpg"};
        _copy.toothEntries = {entry};
        // The photo is in the gallery as well as on the tooth, so the check below can tell
        // unlinking it from deleting it from the appointment.
        _copy.imgs = {"a.jpg"};
        AppointmentDentalChart* tab = show();
        QCOMPARE(tab->thumbnails().size(), 2);
        QCOMPARE(tab->thumbnails().first()->accessibleName(), QString("Remove media"));
        QCOMPARE(tab->thumbnails().first()->size(), QSize(86, 86));
        tab->thumbnails().first()->removeButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(_copy.toothEntries.first().mediaPaths, QStringList{"b.jpg"});
        QCOMPARE(_copy.imgs, QStringList{"a.jpg"});
        QCOMPARE(tab->thumbnails().size(), 1);
        // Linked again, it comes last.
        QVERIFY(tooth_media::link(_copy.toothEntries.first(), {"a.jpg"}));
        QCOMPARE(_copy.toothEntries.first().mediaPaths, (QStringList{"b.jpg", "a.jpg"}));
    }
};

// Supplies the program's main function for this class. Because the class with its Q_OBJECT macro
// is defined in a source file and not in a header, the generated moc code has to be included after
// it.
KALVO_UI_TEST_MAIN(TestAppointmentDentalChart)
#include "test_appointment_dental_chart.moc"

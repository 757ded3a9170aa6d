// The prescription layout editor card offscreen: the default sheet, taps
// and drags with the mouse (and a moved block printing at its new place),
// the panel's controls, custom text, reset, and the background image.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include "common_widgets/inputs/image_picker.h"
#include "common_widgets/toggle_switch.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointment.h"
#include "features/prescriptions/prescription_block_panel.h"
#include "features/prescriptions/prescription_canvas.h"
#include "features/prescriptions/prescription_document.h"
#include "features/prescriptions/prescription_layout.h"
#include "features/prescriptions/prescription_layout_editing.h"
#include "features/prescriptions/visual_prescription_editor.h"
#include "features/prescriptions/poppler.h"
#include "support/fake_image_picker.h"
#include "support/installed_seam.h"
#include "support/temporary_home.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// A function: the library's constant may not be made yet when this file's are.
QString defaults() { return LocalSettings::kDefaultPrescriptionLayoutV2; }

}  // namespace

class TestPrescriptionEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TemporaryHome> _home;
    std::unique_ptr<VisualPrescriptionEditor> _editor;
    std::shared_ptr<test::FakeImagePicker> _picker = std::make_shared<test::FakeImagePicker>();
    std::unique_ptr<test::InstalledSeam<ImagePicker>> _pickerSlot;

    static LocalSettings& settings() { return localSettings(); }
    void open() {
        _editor = std::make_unique<VisualPrescriptionEditor>();
        _editor->resize(1000, 900);
        _editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(_editor.get()));
    }
    PrescriptionCanvas* canvas() const { return _editor->canvas(); }
    PrescriptionBlockPanel* panel() const { return _editor->panel(); }
    // The tag's corner on the sheet, in the sheet's pixels.
    QPoint tagCorner(int index) const {
        return canvas()->tagRect(index).topLeft() - QPoint(PrescriptionCanvas::kShadowRoom, PrescriptionCanvas::kShadowRoom);
    }
    void tap(int index) const { QTest::mouseClick(canvas(), Qt::LeftButton, {}, canvas()->tagRect(index).center()); }
    // Sent to the canvas itself, as the pointer's grab would: the pointer may
    // leave the canvas and the offscreen screen while it holds the button.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) const {
        QMouseEvent event(type, QPointF(at), QPointF(canvas()->mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &event);
    }
    void drag(int index, QPoint by) const {
        // Near the tag's top-left corner: a later tag may cover its middle.
        const QPoint from = canvas()->tagRect(index).topLeft() + QPoint(4, 3);
        QCOMPARE(canvas()->blockAt(from), std::optional<int>(index));
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Two steps, as a hand would move.
        send(QEvent::MouseMove, from + by / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
    }

private slots:
    void initTestCase() {
        _home = std::make_unique<test::TemporaryHome>();
        QVERIFY(test::waitSettled(settings().ready()));
        _pickerSlot = std::make_unique<test::InstalledSeam<ImagePicker>>(imagePickerSeam(), _picker);
    }
    void cleanupTestCase() {
        _editor.reset();
        _pickerSlot.reset();
        QVERIFY(test::waitSettled(settings().writesDone()));
    }
    void init() {
        settings().prescriptionLayoutV2 = defaults();
        settings().prescriptionBackgroundImage.clear();
        settings().notifyAndPersist();
    }
    void cleanup() { _editor.reset(); }

    // A new installation: five tags at 40 pixels across and 80, 120, 150,
    // 200 and 360 down; nothing selected.
    void theDefaultSheet() {
        open();
        QCOMPARE(canvas()->size(), QSize(296 + 12, 420 + 12));
        const int tops[] = {80, 120, 150, 200, 360};
        for (int i = 0; i < 5; ++i) QCOMPARE(tagCorner(i), QPoint(40, tops[i]));
        QVERIFY(_editor->findChild<QLabel*>("selectBlockToEdit"));
        QVERIFY(!_editor->removeButton()->isVisible());
        QCOMPARE(_editor->findChild<QLabel*>("visualPrescriptionEditorTitle")->text(),
                 QString("Visual Prescription Editor"));
    }

    void aTapSelectsAndFillsThePanel() {
        open();
        tap(1);
        QCOMPARE(_editor->editing().selection(), std::optional<int>(1));
        QCOMPARE(_editor->findChild<QLabel*>("prescriptionBlockTitle")->text(), QString("Doctor Info"));
        QVERIFY(panel()->enabledSwitch()->isChecked());
        QCOMPARE(panel()->fontSizeLabel()->text(), QString("Font Size: 11pt"));
        QCOMPARE(panel()->fontSizeSlider()->value(), 2);  // 12, the nearest step
        QCOMPARE(panel()->xBox()->value(), 20.0);
        QCOMPARE(panel()->yBox()->value(), 60.0);
        QVERIFY(!panel()->textBox());
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
    }

    // A drag moves the block without selecting it, stops at 246 and 400
    // pixels, and is saved when it ends; the moved block prints there.
    void aDraggedBlockPrintsAtItsNewPlace() {
        open();
        drag(2, QPoint(30, 40));
        QCOMPARE(tagCorner(2), QPoint(70, 190));
        QCOMPARE(_editor->editing().selection(), std::optional<int>());
        QVERIFY(settings().prescriptionLayoutV2.contains(R"("type":"date","enabled":true,"x":35.0,"y":95.0)"));

        Appointment a;
        a.date = QDateTime(QDate(2025, 2, 7), QTime(10, 30));
        const auto document = PrescriptionDocument::of(a);
        QVERIFY(document);
        const test::PopplerReading pdf(document->pdf());
        bool found = false;
        for (const auto& w : pdf.words()) {
            if (w.text != "Date:") continue;
            found = true;
            QVERIFY2(qAbs(w.box.left() - 35 * 72 / 25.4) < 0.5, qPrintable(QString::number(w.box.left())));
            QVERIFY2(qAbs(w.box.top() - 95 * 72 / 25.4) < 0.5, qPrintable(QString::number(w.box.top())));
        }
        QVERIFY(found);

        // Past the sheet's right and bottom edges, then its left and top.
        drag(2, QPoint(1000, 1000));
        QCOMPARE(tagCorner(2), QPoint(246, 400));
        drag(2, QPoint(-1000, -1000));
        QCOMPARE(tagCorner(2), QPoint(0, 0));
        QVERIFY(settings().prescriptionLayoutV2.contains(R"("type":"date","enabled":true,"x":0.0,"y":0.0)"));
    }

    // Typing 300 across stores 148.0; the box shows it once typing ends.
    void typedPositions() {
        open();
        tap(0);
        QDoubleSpinBox* x = panel()->xBox();
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, "300");
        QVERIFY(settings().prescriptionLayoutV2.startsWith(R"([{"type":"patient","enabled":true,"x":148.0,"y":40.0)"));
        QTest::keyClick(x, Qt::Key_Return);
        QCOMPARE(x->value(), 148.0);
        QCOMPARE(tagCorner(0), QPoint(296, 80));
        panel()->yBox()->stepBy(1);
        QVERIFY(settings().prescriptionLayoutV2.startsWith(R"([{"type":"patient","enabled":true,"x":148.0,"y":41.0)"));
    }

    // Switched off, a block leaves the sheet but stays selected until
    // another one is tapped.
    void switchingOffHidesTheBlock() {
        open();
        tap(4);
        panel()->enabledSwitch()->click();
        QVERIFY(canvas()->tagRect(4).isEmpty());
        QVERIFY(settings().prescriptionLayoutV2.contains(R"("type":"signature","enabled":false)"));
        QVERIFY(panel()->enabledSwitch());
        panel()->enabledSwitch()->click();
        QVERIFY(!canvas()->tagRect(4).isEmpty());
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
    }

    // The slider steps by 2 from 8 to 20 and saves when it is let go.
    void theFontSizeSlider() {
        open();
        tap(3);
        QSlider* slider = panel()->fontSizeSlider();
        slider->setSliderDown(true);
        slider->setValue(6);
        QCOMPARE(panel()->fontSizeLabel()->text(), QString("Font Size: 20pt"));
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
        slider->setSliderDown(false);
        QVERIFY(settings().prescriptionLayoutV2.contains(R"("type":"prescriptions","enabled":true,"x":20.0,"y":100.0,"fontSize":20.0)"));
        // Drawn at most at 14 points on the sheet.
        const int tall = canvas()->tagRect(3).height();
        slider->setValue(3);
        QVERIFY(canvas()->tagRect(3).height() <= tall);
    }

    void customTextAddedEditedAndDeleted() {
        open();
        _editor->addTextButton()->click();
        QCOMPARE(int(_editor->editing().blocks().size()), 6);
        QCOMPARE(tagCorner(5), QPoint(40, 300));
        QCOMPARE(_editor->editing().selection(), std::optional<int>());
        tap(5);
        QPlainTextEdit* text = panel()->textBox();
        QVERIFY(text);
        QCOMPARE(text->toPlainText(), QString("Custom Text"));
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, "Open 9-5");
        QVERIFY(settings().prescriptionLayoutV2.endsWith(R"("text":"Open 9-5"}])"));
        // Typing keeps the same box and its caret.
        QCOMPARE(panel()->textBox(), text);
        panel()->deleteButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
        QVERIFY(_editor->findChild<QLabel*>("selectBlockToEdit"));
    }

    // A reset drops custom text and keeps the selection's place, which may
    // now lie past the end and so shows the hint.
    void resetToDefault() {
        settings().setPrescriptionLayoutV2(R"([{"type":"date","enabled":true,"x":1.0,"y":1.0,"fontSize":9.0,"width":110.0},)"
                                           R"({"type":"customText"},{"type":"customText"},{"type":"customText"},)"
                                           R"({"type":"customText"},{"type":"customText","enabled":true,"x":5.0,)"
                                           R"("y":5.0,"fontSize":9.0,"width":110.0,"text":"t"}])");
        open();
        tap(5);
        QVERIFY(panel()->textBox());
        _editor->resetButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
        QVERIFY(_editor->findChild<QLabel*>("selectBlockToEdit"));
        tap(0);
        QVERIFY(test::runQueued());
        QCOMPARE(_editor->findChild<QLabel*>("prescriptionBlockTitle")->text(), QString("Patient Info"));
    }

    // A stored "[]" is an empty sheet; text that is no JSON shows the
    // defaults and stays stored until the first change.
    void storedLayoutsTheEditorOpens() {
        settings().setPrescriptionLayoutV2("[]");
        open();
        QVERIFY(_editor->editing().blocks().empty());
        _editor.reset();
        settings().setPrescriptionLayoutV2("{oops");
        open();
        QCOMPARE(int(_editor->editing().blocks().size()), 5);
        QCOMPARE(settings().prescriptionLayoutV2, QString("{oops"));
    }

    void theBackgroundImage() {
        const QString path = _home->documents() + "/sheet.png";
        QImage image(148, 210, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path));
        open();
        _picker->answer = {};
        _editor->uploadButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(_picker->limits.last(), 1);
        QVERIFY(!canvas()->showsBackground());
        _picker->answer = {path};
        _editor->uploadButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(settings().prescriptionBackgroundImage, path);
        QVERIFY(canvas()->showsBackground());
        QVERIFY(_editor->removeButton()->isVisible());
        // The sheet is covered by it.
        const QImage shot = canvas()->grab().toImage();
        QCOMPARE(shot.pixelColor(PrescriptionCanvas::kShadowRoom + 2, PrescriptionCanvas::kShadowRoom + 2),
                 QColor(Qt::darkCyan));
        _editor->removeButton()->click();
        QCOMPARE(settings().prescriptionBackgroundImage, QString());
        QVERIFY(!canvas()->showsBackground());
        QVERIFY(!_editor->removeButton()->isVisible());
        QFile::remove(path);
    }
};

KALVO_UI_TEST_MAIN(TestPrescriptionEditor)
#include "test_prescription_editor.moc"

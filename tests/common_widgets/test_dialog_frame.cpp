// The dialog frame: the blocking progress dialog ignores Esc and outside
// clicks; the close button closes the dialog it sits in; the border pulses.
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "common_widgets/border_color_transition.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/dialogs/close_button_in_dialog.h"
#include "common_widgets/dialogs/dialog_styling.h"
#include "common_widgets/dialogs/loading_blocking_dialog.h"
#include "common_widgets/progress_ring.h"
#include "support/ui_test_main.h"

using namespace kalvo;

// Each test gets its own shown window, which serves as the parent of the dialogs and the popup, so
// whatever a test leaves open goes away with the window in cleanup(). The tests try the ways of
// closing one by one: Esc and close() against a blocking dialog, closeWith() from the caller, and
// a real mouse click on the close button in three kinds of host. The border test builds its own
// widget and does not use the window.
class TestDialogFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> _window;

private slots:
    void init() {
        _window = std::make_unique<QWidget>();
        _window->resize(800, 600);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup() { _window.reset(); }

    void theLoadingDialogOnlyClosesForItsCaller() {
        // The QPointer turns null when the dialog is destroyed. The last check of this test
        // therefore waits for its deletion, not just for it to be hidden.
        QPointer<ContentDialog> dialog = showLoadingBlockingDialog(_window.get(), "Getting images");
        QVERIFY(dialog && dialog->isVisible() && dialog->isModal());
        QCOMPARE(dialog->titleLabel()->text(), QString("Getting images"));
        QVERIFY(dialog->titleLabel()->alignment() & Qt::AlignHCenter);
        QCOMPARE(dialog->findChild<ProgressRing*>()->strokeWidth(), 4.5);
        QVERIFY(dialog->actionWidgets().isEmpty());
        QTest::keyClick(dialog, Qt::Key_Escape);
        // close() is refused just like Esc; only closeWith() below ends the dialog.
        dialog->close();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->width() <= 368 && dialog->height() <= 756);
        dialog->closeWith(0);
        QTRY_VERIFY(!dialog);
    }

    void theCloseButtonClosesItsDialog_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancel") << "cancel" << "Cancel";
        QTest::newRow("close") << "close" << "Close";
    }
    void theCloseButtonClosesItsDialog() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        auto* dialog = new ContentDialog(_window.get());
        dialog->setDialogStyle(dialogStyling(_window.get()));
        auto* button = new CloseButtonInDialog(key);
        dialog->addActionWidget(button);
        dialog->open();
        // The text is trimmed first, so padding around the label does not matter.
        QVERIFY(button->text().trimmed() == text);
        // The spy is attached before the click, since it records only signals sent after it was
        // made.
        QSignalSpy finished(dialog, &QDialog::finished);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        // The button ends the dialog as a rejection, so code waiting for the result sees a cancel
        // and not an acceptance.
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    }
    void theCloseButtonClosesEvenABlockingDialog() {
        auto* dialog = new ContentDialog(_window.get());
        // This setting stops the user's own ways of dismissing the dialog, but the button must
        // still work, or a blocking dialog that offers one could not be left.
        dialog->setDismissible(false);
        auto* button = new CloseButtonInDialog("close");
        dialog->addActionWidget(button);
        dialog->open();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }
    void theCloseButtonClosesAFlyout() {
        // The host here is a plain popup widget and no QDialog, so the button cannot count on
        // finding a dialog above it.
        auto* popup = new QWidget(_window.get(), Qt::Popup);
        auto* layout = new QVBoxLayout(popup);
        auto* button = new CloseButtonInDialog("cancel", popup);
        layout->addWidget(button);
        popup->show();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!popup->isVisible());
    }

    void theBorderPulsesOnlyWhileActive() {
        BorderColorTransition border(new QWidget, std::chrono::milliseconds(100), false);
        border.show();
        // The animation runs from the moment of showing even though the border is inactive; being
        // inactive only keeps the colour transparent.
        QVERIFY(border.isAnimating());
        QCOMPARE(border.borderColor(), QColor(Qt::transparent));
        border.setActive(true);
        QSet<int> alphas;
        // Each try samples the current alpha into the set, and the comma passes on only the size
        // check. Three different values prove that the colour moves, where one sample could not.
        QTRY_VERIFY_WITH_TIMEOUT((alphas.insert(border.borderColor().alpha()), alphas.size() >= 3), 3000);
        border.hide();
        QVERIFY(!border.isAnimating());
    }
};

KALVO_UI_TEST_MAIN(TestDialogFrame)
#include "test_dialog_frame.moc"

// The photo import dialog never imports; the payment pill and the
// time-difference line show what they are given.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common_widgets/dialogs/import_dialog.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/payment_pill.h"
#include "common_widgets/time_difference.h"
#include "support/ui_test_main.h"

using namespace kalvo;

class TestImportAndPills : public QObject {
    Q_OBJECT
private slots:
    void importDialogOnlyCancels() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* dialog = new ImportDialog(&window);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* bar = dialog->findChild<InfoBar*>("importUnavailable");
        QVERIFY(bar);
        QCOMPARE(bar->title(), QString("Importing photos from link"));
        QCOMPARE(bar->message(), QString("Photo import from URLs is not available in offline mode."));
        QVERIFY(!dialog->linkField()->isEnabled());
        QCOMPARE(dialog->linkField()->placeholderText(), QString("Enter a URL that contains photos"));
        QVERIFY(!dialog->importButton()->isEnabled());
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        auto* cancel = dialog->findChild<QPushButton*>("closeButtonInDialog_cancel");
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void paymentPillShowsTitleAndValue() {
        PaymentPill pill(Qt::white, "Price", "50.0", QColor(0xFFD83B01));
        QCOMPARE(pill.title(), QString("Price"));
        QCOMPARE(pill.value(), QString("50.0"));
        QCOMPARE(pill.backgroundColor(), std::optional<QColor>(QColor(0xFFD83B01)));
        PaymentPill plain(Qt::black, "Paid", "0.0");
        QVERIFY(!plain.backgroundColor());
    }

    void timeDifferenceStaysLeftToRight() {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        TimeDifference line("3 days");
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(line.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(line.text(), QString("3 days"));
    }
};

KALVO_UI_TEST_MAIN(TestImportAndPills)
#include "test_import_and_pills.moc"

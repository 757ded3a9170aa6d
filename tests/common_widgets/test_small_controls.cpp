// Small shared controls: call button, acrylic button, swipe detector, logo,
// the wheel guard of a form's boxes.
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "common_widgets/acrylic_button.h"
#include "common_widgets/app_logo.h"
#include "common_widgets/call_icon_button.h"
#include "common_widgets/inputs/wheel_guard.h"
#include "common_widgets/swipe_detector.h"
#include "services/app_state/version_service.h"
#include "services/url_opener/url_opener.h"
#include "support/fake_clock.h"
#include "support/fake_version_reader.h"
#include "support/installed_seam.h"
#include "support/recording_link_opener.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "support/wheel_turn.h"

using namespace kalvo;

// Slots whose names end in _data fill a table, and the slot of the same name then runs once per
// row. Real widgets are shown and driven with simulated mouse and wheel events, while the link
// opener, the clock and the version reader are swapped for fakes through InstalledSeam.
class TestSmallControls : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and every data row. The logo keeps the version it read beyond the life
    // of one widget, so a leftover would spoil the count of reads in the logo test.
    void cleanup() { AppLogo::forgetVersionForTests(); }

    // Over a box without the keyboard the wheel scrolls the form; once the
    // box has the keyboard, the wheel changes its value.
    void theWheelScrollsAFormOverItsBoxes_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("combo box") << "combo";
        QTest::newRow("spin box") << "spin";
        QTest::newRow("decimal spin box") << "decimal";
        QTest::newRow("date box") << "date";
    }
    void theWheelScrollsAFormOverItsBoxes() {
        QFETCH(QString, kind);
        QWidget window;
        auto* scroll = new QScrollArea(&window);
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        // 400 pixels above the box and 1200 below it make the form much taller than the 600 pixel
        // window, so the bar has room to move, while the box starts inside the visible part.
        column->addSpacing(400);
        QWidget* box = nullptr;
        // The four kinds of box share no common way to read their text here, so each branch
        // supplies its own reader for the same two checks.
        std::function<QString()> value;
        if (kind == "combo") {
            auto* combo = new QComboBox;
            combo->addItems({"one", "two", "three"});
            // Starts on the middle entry, so a turn of the wheel in either direction has another
            // entry to go to.
            combo->setCurrentIndex(1);
            value = [combo] { return combo->currentText(); };
            box = combo;
        } else if (kind == "spin") {
            auto* spin = new QSpinBox;
            spin->setValue(5);
            value = [spin] { return spin->text(); };
            box = spin;
        } else if (kind == "decimal") {
            auto* spin = new QDoubleSpinBox;
            spin->setValue(5);
            value = [spin] { return spin->text(); };
            box = spin;
        } else {
            auto* date = new QDateEdit(QDate(2024, 3, 14));
            value = [date] { return date->text(); };
            box = date;
        }
        guardWheel(box);
        column->addWidget(box);
        column->addSpacing(1200);
        scroll->setWidget(form);
        scroll->setGeometry(0, 0, 300, 600);
        window.resize(300, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both starting values are read only after the window is exposed, when the layout has
        // settled.
        const QString before = value();
        const int top = scroll->verticalScrollBar()->value();

        test::turnWheel(box, 1);
        QCOMPARE(value(), before);
        // Combo and spin boxes take the focus from the wheel by default in Qt. If that happened
        // here, the next turn would already change the value.
        QVERIFY(!box->hasFocus());
        QVERIFY(scroll->verticalScrollBar()->value() > top);

        // A widget reports focus only inside the active window, so activation has to come before
        // setFocus.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Read again because the first turn already moved the form; comparing with the older
        // position would fail.
        const int scrolled = scroll->verticalScrollBar()->value();
        test::turnWheel(box, 1);
        QVERIFY(value() != before);
        QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
    }

    void telLinksKeepTheNumberInThePath_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << "0555123456" << "tel:0555123456";
        QTest::newRow("international with spaces") << "+213 555 12" << "tel:+213%20555%2012";
        // Left unescaped, the question mark would start a query and the hash a fragment, and both
        // would be lost from the path.
        QTest::newRow("query and fragment stay text") << "123?x=1#y" << "tel:123%3Fx=1%23y";
        QTest::newRow("one slash stays text") << "12/34" << "tel:12/34";
        // A leading "//" would read as a host: QUrl refuses it, so nothing opens.
        QTest::newRow("leading slashes give no link") << "//evil.example/a" << "";
    }
    void telLinksKeepTheNumberInThePath() {
        QFETCH(QString, number);
        QFETCH(QString, link);
        const QUrl url = telLink(number);
        // An empty expected link stands for a number that must give an invalid URL; the checks
        // below make no sense for it.
        if (link.isEmpty()) {
            QVERIFY(!url.isValid());
            return;
        }
        QCOMPARE(url.scheme(), QString("tel"));
        // path() gives the decoded text, so it must equal the number as typed, while the fully
        // encoded string further down shows the escapes.
        QCOMPARE(url.path(), number);
        QVERIFY(url.host().isEmpty());
        QCOMPARE(url.toString(QUrl::FullyEncoded), link);
    }

    void callButtonOpensTheTelLink() {
        auto links = std::make_shared<test::RecordingLinkOpener>();
        test::InstalledSeam<LinkOpener> opener(linkOpenerSeam(), links);
        // A reference into the recorder, so links opened by the later click show up in it.
        const QList<QUrl>& opened = links->opened;
        CallIconButton button("+213 555");
        QVERIFY(button.button());
        button.show();
        QTest::mouseClick(button.button(), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0], telLink("+213 555"));
    }

    void callButtonWithoutNumberShowsNothing() {
        CallIconButton button("");
        // With an empty number no inner button is created and button() is null, so callers have to
        // check it before use.
        QVERIFY(!button.button());
        QCOMPARE(button.sizeHint().isEmpty() || button.maximumSize() == QSize(0, 0), true);
        QVERIFY(button.findChildren<QToolButton*>().isEmpty());
    }

    void acrylicButtonCallsBack() {
        int pressed = 0;
        AcrylicButton button("add", "New", [&pressed] { ++pressed; });
        button.show();
        QVERIFY(button.button()->text().endsWith("New"));
        QTest::mouseClick(button.button(), Qt::LeftButton);
        QCOMPARE(pressed, 1);
    }

    // A drag with its moves at given times (ms) and x positions, released at `releaseAt`.
    void swipeDecidesBySpeedAtRelease_data() {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<int>("releaseAt");
        QTest::addColumn<int>("expected");  // 1 right, -1 left, 0 none
        // 60 pixels in 20 ms, released 5 ms after the last move: still fast, so it counts as a
        // swipe to the right.
        QTest::newRow("quick to the right") << QList<int>{0, 10, 20} << QList<int>{100, 130, 160} << 25 << 1;
        QTest::newRow("quick to the left") << QList<int>{0, 10, 20} << QList<int>{200, 150, 100} << 22 << -1;
        // Only 12 pixels in all, but covered within 10 ms; speed decides, not distance.
        QTest::newRow("short but quick counts") << QList<int>{0, 5, 10} << QList<int>{100, 111, 112} << 12 << 1;
        // The pointer covers 100 pixels, then rests for 180 ms before the release, so no speed is
        // left and nothing fires.
        QTest::newRow("ends at rest") << QList<int>{0, 10, 20} << QList<int>{100, 150, 200} << 200 << 0;
        // Overall the pointer ends 80 pixels to the right of the press, but its last 10 ms go 20
        // pixels back, and that final direction wins.
        QTest::newRow("back and forth ends left") << QList<int>{0, 50, 200, 210} << QList<int>{100, 200, 200, 180}
                                                  << 215 << -1;
        QTest::newRow("vertical drag is no swipe") << QList<int>{0, 10, 20} << QList<int>{100, 101, 102} << 22 << 0;
    }
    void swipeDecidesBySpeedAtRelease() {
        QFETCH(QList<int>, times);
        QFETCH(QList<int>, xs);
        QFETCH(int, releaseAt);
        QFETCH(int, expected);
        int right = 0, left = 0;
        SwipeDetector detector(new QWidget, [&right] { ++right; }, [&left] { ++left; });
        detector.resize(400, 300);
        detector.show();
        auto fakeClock = std::make_shared<test::FakeClock>();
        // Must be in place before the press, so that the whole drag is timed by the fake clock.
        test::InstalledSeam<Clock> installed(clockSeam(), fakeClock);
        qint64& now = fakeClock->steady;
        // The row's name switches on the downward movement; renaming that row would turn it into a
        // plain horizontal drag.
        const bool vertical = QString(QTest::currentDataTag()).startsWith("vertical");
        QTest::mousePress(&detector, Qt::LeftButton, {}, QPoint(xs[0], 100));
        // Index 0 is the press, made at the clock's starting value, so times[0] is never read.
        for (int i = 1; i < times.size(); ++i) {
            now = times[i];
            QTest::mouseMove(&detector, QPoint(xs[i], vertical ? 100 + 40 * i : 100));
        }
        now = releaseAt;
        // Released at the position of the last move, for example y = 180 after two vertical moves,
        // so only the time passes between the two.
        QTest::mouseRelease(&detector, Qt::LeftButton, {}, QPoint(xs.back(), vertical ? 100 + 40 * (int(xs.size()) - 1) : 100));
        QCOMPARE(right, expected == 1 ? 1 : 0);
        QCOMPARE(left, expected == -1 ? 1 : 0);
    }

    void logoRemembersTheVersionAndRetriesAfterAFailure() {
        int asked = 0;
        bool fail = true;
        // The reader captures fail by reference, so changing the flag later changes the next
        // answer.
        test::InstalledSeam<VersionReader> reader(versionReaderSeam(), std::make_shared<test::FakeVersionReader>([&]() {
            ++asked;
            return fail ? Pending<QString>::failedWith(KalvoError("unreadable")) : Pending<QString>::resolved("3.4.5");
        }));
        {
            AppLogo first;
            QCOMPARE(first.objectName(), QString("appLogo"));
            QTRY_COMPARE(asked, 1);
            // Lets the queued failure reach the logo first; otherwise the empty text below could
            // just mean that no answer had come yet.
            QVERIFY(test::runQueued());
            QCOMPARE(first.versionText(), QString());
        }
        fail = false;
        // The failed read was not kept, so this logo asks again and the count goes to 2.
        AppLogo second;
        QTRY_COMPARE(second.versionText(), QString("3.4.5"));
        QCOMPARE(asked, 2);
        AppLogo third;
        // Compared at once, without waiting: the remembered version is there straight after
        // construction and the reader is not asked a third time.
        QCOMPARE(third.versionText(), QString("3.4.5"));
        QCOMPARE(asked, 2);
    }
};

// The test class lives in a .cpp file, so the generated moc code has to be included after it for
// its slots to be found.
KALVO_UI_TEST_MAIN(TestSmallControls)
#include "test_small_controls.moc"

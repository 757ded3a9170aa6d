// The bottom bar: the screens with a short title as buttons, the others in
// the "more" menu, selection colours, and presses that respect the
// permissions and the current screen.
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/shell/bottom_nav_bar.h"
#include "app/shell/bottom_nav_bar_button.h"
#include "core/settings/local_settings.h"
#include "services/localization/localization.h"
#include "shell_fixture.h"
#include "support/test_folders.h"
#include "support/ui_test_main.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// Checks the bottom bar against the shared route state: each case builds a bar, presses its
// buttons or menu entries, lets queued work run and then reads routes() and the buttons'
// selection. The user and the routes are global, so init() puts both back before every case.
// Screens are looked up by identifier, not by their translated label.
QStringList identifiers(const BottomNavBar& bar) {
    QStringList out;
    for (auto* b : bar.buttons()) out << b->identifier();
    return out;
}

// Gives null for a screen without a button of its own, such as settings, which is reached through
// the menu.
BottomNavBarButton* button(const BottomNavBar& bar, const QString& identifier) {
    for (auto* b : bar.buttons())
        if (b->identifier() == identifier) return b;
    return nullptr;
}


}  // namespace

class TestBottomNavBar : public QObject {
    Q_OBJECT

    QTemporaryDir _home;

private slots:
    void initTestCase() {
        // Set before this class first calls localSettings(); the temporary folder is a member, so
        // it lasts through all the cases.
        test::setDocumentsDir(_home.filePath("Documents"));
        localSettings();
    }
    void init() {
        // Logging in again also replaces the restricted user that the locked-screen case leaves
        // behind.
        test::logInAdmin();
        test::resetRoutes();
    }

    void buttonsAndMoreMenu() {
        BottomNavBar bar;
        QCOMPARE(identifiers(bar), QStringList({"dashboard", "patients", "calendar", "labworks", "expenses"}));
        QStringList labels;
        for (auto* b : bar.buttons()) labels << b->label();
        QCOMPARE(labels, QStringList({txt("home"), txt("patients"), txt("calendar"), txt("labworks"), txt("expenses")}));
        QCOMPARE(bar.height(), 60);
        QVERIFY(button(bar, "dashboard")->isSelected());
        QVERIFY(bar.moreButton());
        bar.moreButton()->click();
        QStringList entries;
        for (QAction* a : bar.moreMenu()->actions()) entries << a->objectName();
        QCOMPARE(entries, QStringList({"doctors_more_entry", "statistics_more_entry", "settings_more_entry"}));
        bar.moreMenu()->close();
    }

    void selectingAScreenMovesTheSelection() {
        BottomNavBar bar;
        bar.resize(600, 60);
        button(bar, "calendar")->click();
        QVERIFY(test::runQueued());
        // Calendar is at position 2 among the buttons but is route 3, so currentIndex is not a
        // button position.
        QCOMPARE(routes().currentIndex(), 3);
        // History holds the route that was left, here 0, not the one now shown.
        QCOMPARE(routes().history, QList<int>{0});
        BottomNavBarButton* calendar = button(bar, "calendar");
        QVERIFY(calendar->isSelected());
        QVERIFY(!button(bar, "dashboard")->isSelected());
        // Blue box behind a white icon.
        calendar->resize(calendar->sizeHint().expandedTo(QSize(60, 50)));
        const QImage image = calendar->grab().toImage();
        // One pixel of exactly this opaque colour in the upper half is enough; both loops stop
        // once it is found.
        bool blue = false;
        for (int x = 0; x < image.width() && !blue; ++x)
            for (int y = 0; y < image.height() / 2 && !blue; ++y)
                blue = image.pixelColor(x, y) == QColor::fromRgba(0xFF0078D4);
        QVERIFY(blue);

        // The current screen's button does nothing.
        button(bar, "calendar")->click();
        QVERIFY(test::runQueued());
        // A press that counted as a move would have added 3 to the history.
        QCOMPARE(routes().history, QList<int>{0});
    }

    void theMoreMenuSelectsTheOthers() {
        BottomNavBar bar;
        bar.moreButton()->click();
        QAction* settings = bar.moreMenu()->findChild<QAction*>("settings_more_entry");
        QVERIFY(settings);
        settings->trigger();
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentRoute().identifier, QString("settings"));
        // Settings has no button in the bar, so no button may stay selected.
        for (auto* b : bar.buttons()) QVERIFY(!b->isSelected());
    }

    void aLockedScreenCannotBeChosen() {
        // The set names neither expenses nor settings, so one locked screen is tried through a
        // button and one through the menu.
        test::logIn(std::make_shared<test::FakeCurrentUser>("doctor", QSet<QString>{"patients", "appointments"}));
        BottomNavBar bar;
        QVERIFY(button(bar, "expenses"));
        button(bar, "expenses")->click();
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentIndex(), 0);
        bar.moreButton()->click();
        bar.moreMenu()->findChild<QAction*>("settings_more_entry")->trigger();
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentIndex(), 0);
        // The index alone would miss a move away and back; an empty history shows that no move was
        // recorded.
        QVERIFY(routes().history.isEmpty());
    }
};

KALVO_UI_TEST_MAIN(TestBottomNavBar)
#include "test_bottom_nav_bar.moc"

// How a view follows its feeds: the first refresh, one refresh per burst
// of notifications from feeds of every kind, nothing once the view is
// gone, and a kept, hidden view that waits for its next showing.
#include <QWidget>
#include <memory>

#include "common_widgets/feed_follower.h"
#include "core/observable_dict.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

struct Rec {
    QString id;
};

// What a view reads a store through: its records' dict.
struct RecordStore {
    ObservableDict<Rec> observableDict;
};

}  // namespace

class TestFeedFollower : public QObject {
    Q_OBJECT
private slots:
    // Steps, in order: a, b, c notify the state, the bare stream and the
    // store; '|' lets the delivery queue turn; s and h show and hide the
    // view; n asks for a refresh now; x closes the view.
    void refreshes_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("wait");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("made: refreshed at once") << "" << false << true << 1;
        QTest::newRow("made from the feeds: not refreshed until a change") << "" << false << false << 0;
        QTest::newRow("made from the feeds, then a change") << "a|" << false << false << 1;
        QTest::newRow("nothing heard before the queue turns") << "abc" << false << true << 1;
        QTest::newRow("a burst of one feed: one refresh") << "aaa|" << false << true << 2;
        QTest::newRow("a burst of every kind of feed: one refresh") << "abcab|" << false << true << 2;
        QTest::newRow("two bursts: two refreshes") << "a|c|" << false << true << 3;
        QTest::newRow("closed with a refresh queued") << "acx|" << false << true << 1;
        QTest::newRow("closed, then a change") << "x|abc|" << false << true << 1;
        QTest::newRow("never shown: follows though it waits once shown") << "a|" << true << true << 2;
        QTest::newRow("shown: follows") << "sa|" << true << true << 2;
        QTest::newRow("hidden after showing: waits") << "sha|b|" << true << true << 1;
        QTest::newRow("hidden after showing: once when shown again") << "sha|b|s" << true << true << 2;
        QTest::newRow("shown again with nothing missed") << "shs" << true << true << 1;
        QTest::newRow("shown again, then follows") << "sha|sc|" << true << true << 3;
        QTest::newRow("a refresh now drops the waiting one") << "sha|ns" << true << true << 2;
        QTest::newRow("hidden, not waiting: follows") << "sha|b|" << false << true << 3;
        QTest::newRow("hidden and closed: nothing when the feeds change") << "sha|x|b|" << true << true << 1;
    }
    void refreshes() {
        QFETCH(QString, steps);
        QFETCH(bool, wait);
        QFETCH(bool, atOnce);
        QFETCH(int, refreshes);
        ObservableState<int> state(0);
        Stream<QString> stream;
        RecordStore store;
        int refreshed = 0;
        auto view = std::make_unique<QWidget>();
        FeedFollower::Options options;
        options.whileHidden = wait ? FeedFollower::WhileHidden::wait : FeedFollower::WhileHidden::refresh;
        options.refreshAtOnce = atOnce;
        FeedFollower* follower = follow(view.get(), {state, stream, store}, [&] { ++refreshed; }, options);
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
                case 'a': state.set(state() + 1); break;
                case 'b': stream.publish(QStringLiteral("b")); break;
                case 'c': store.observableDict.set(Rec{QStringLiteral("r")}); break;
                case '|': QVERIFY(test::runQueued()); break;
                case 's': view->show(); break;
                case 'h': view->hide(); break;
                case 'n': follower->refreshNow(); break;
                case 'x': view.reset(); break;
                default: QFAIL("unknown step");
            }
        }
        QCOMPARE(refreshed, refreshes);
    }

    // The refresh of a burst runs in the turn of the queue that delivered
    // it, before the next event: a view never shows a change late.
    void aBurstIsRefreshedInTheSameTurn() {
        ObservableState<int> state(0);
        QWidget view;
        int refreshed = 0;
        int seen = -1;
        follow(&view, {state}, [&] {
            ++refreshed;
            seen = state();
        });
        state.set(1);
        state.set(2);
        DeliveryQueue::instance().drain();
        QCOMPARE(refreshed, 2);
        QCOMPARE(seen, 2);
    }
};

KALVO_UI_TEST_MAIN(TestFeedFollower)
#include "test_feed_follower.moc"

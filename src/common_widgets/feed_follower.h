// FeedFollower: how a view follows what it shows. The view names the feeds
// it reads (stores, settings, the current user, any observable) and one
// function that refreshes it from them. The refresh runs once at once and
// then once after each burst of notifications: all that arrive before the
// delivery queue next turns give one refresh, still in that turn. The
// follower is the view's child, so a closed view takes it along and is
// never refreshed afterwards. A costly view may ask that, once shown, it
// is not refreshed while hidden (a screen kept while another one is shown)
// but once, when it is shown again, if anything changed meanwhile.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "core/observable.h"
#include "core/stream.h"

class QWidget;

namespace kalvo {

// A change feed a view follows: a store, an observable or a bare stream.
class Feed {
public:
    Feed(AnyStream& stream) : _stream(&stream) {}
    template <class N>
    Feed(ObservableBase<N>& observable) : _stream(&observable.stream()) {}
    // A store: the changes of its records.
    template <class S>
        requires requires(S& s) { s.observableDict.stream(); }
    Feed(S& store) : _stream(&store.observableDict.stream()) {}

    AnyStream& stream() const { return *_stream; }

private:
    AnyStream* _stream;
};

class FeedFollower : public QObject {
    Q_OBJECT
public:
    enum class WhileHidden {
        refresh,  // every burst refreshes the view, shown or not
        wait,     // once shown, a hidden view waits for its next showing
    };
    struct Options {
        WhileHidden whileHidden = WhileHidden::refresh;
        // False where the view was just made from what the feeds hold: the
        // first refresh comes with the first change.
        bool refreshAtOnce = true;
    };

    // `view` outlives nothing it does not own: the follower is its child.
    FeedFollower(QWidget* view, const std::vector<Feed>& feeds, std::function<void()> refresh, Options options);

    // Refreshes now; a refresh waiting for the view's showing is dropped.
    void refreshNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    void refreshOrWait();

    QWidget* _view;
    std::function<void()> _refresh;
    Options _options;
    std::vector<Subscription> _subscriptions;
    bool _queued = false;
    bool _shown = false;
    bool _behind = false;
};

// Refreshes `view` now and after each burst of notifications of `feeds`,
// for as long as the view lives. The feeds outlive the view.
FeedFollower* follow(QWidget* view, const std::vector<Feed>& feeds, std::function<void()> refresh,
                     FeedFollower::Options options = {});

}  // namespace kalvo

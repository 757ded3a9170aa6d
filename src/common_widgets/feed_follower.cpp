/*
 * Joins bursts of change notifications into single refreshes of a view. A notification reaches
 * changed(), which posts one delivery; that delivery runs refreshOrWait(), which refreshes or, for
 * a hidden view told to wait, only marks it as behind. The event filter makes up for the mark at
 * the next Show event.
 */
#include "common_widgets/feed_follower.h"

#include <QEvent>
#include <QWidget>

#include "core/delivery_queue.h"

namespace kalvo {

FeedFollower::FeedFollower(QWidget* view, const std::vector<Feed>& feeds, std::function<void()> refresh,
                           Options options)
    : QObject(view), _view(view), _refresh(std::move(refresh)), _options(options) {
    _subscriptions.reserve(feeds.size());
    for (const Feed& feed : feeds) _subscriptions.push_back(feed.stream().listenToChanges([this] { changed(); }));
    if (_options.whileHidden == WhileHidden::wait) _view->installEventFilter(this);
    if (_options.refreshAtOnce) refreshNow();
}

void FeedFollower::refreshNow() {
    _behind = false;
    if (_refresh) _refresh();
}

void FeedFollower::changed() {
    if (_queued) return;
    _queued = true;
    // Tied to this follower: a view closed meanwhile hears nothing.
    DeliveryQueue::instance().post(this, [this] {
        // Cleared before the refresh, so a change that the refresh itself causes queues another
        // delivery and is not lost.
        _queued = false;
        refreshOrWait();
    });
}

void FeedFollower::refreshOrWait() {
    // A view that has not been shown yet is refreshed although invisible, so it is up to date when
    // it first appears.
    if (_options.whileHidden == WhileHidden::wait && _shown && !_view->isVisible()) {
        _behind = true;
        return;
    }
    refreshNow();
}

bool FeedFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view && event->type() == QEvent::Show) {
        _shown = true;
        if (_behind) refreshNow();
    }
    return QObject::eventFilter(watched, event);
}

FeedFollower* follow(QWidget* view, const std::vector<Feed>& feeds, std::function<void()> refresh,
                     FeedFollower::Options options) {
    return new FeedFollower(view, feeds, std::move(refresh), options);
}

}  // namespace kalvo

/*
 * Turns the load errors of one or more stores into an error bar with a Retry button. The errors
 * are handed to follow() as feeds, together with a callback that reads all of them afresh, so it
 * need not know which one changed. What it finds goes through setFailure(), and the bar's title
 * doubles as the stored message.
 */
#include "common_widgets/store_load_failure.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "common_widgets/feed_follower.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// Each `error` is dereferenced unchecked here and later, so it must be set and must outlive the
// followers.
std::vector<Feed> feedsOf(const std::vector<StoreLoad>& loads) {
    std::vector<Feed> feeds;
    for (const StoreLoad& load : loads) feeds.emplace_back(*load.error);
    return feeds;
}

}  // namespace

// Order decides: errors "", "B", "C" give "B".
QString firstLoadFailure(const std::vector<StoreLoad>& loads) {
    for (const StoreLoad& load : loads)
        if (!(*load.error)().isEmpty()) return (*load.error)();
    return QString();
}

StoreLoadFailure::StoreLoadFailure(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("storeLoadFailure"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    _bar = new InfoBar(this);
    _bar->setObjectName(QStringLiteral("storeLoadFailureBar"));
    _bar->setSeverity(InfoBar::Severity::error);
    column->addWidget(_bar);
    _retry = new QPushButton(Icons::icon(QStringLiteral("refresh")), txt(QStringLiteral("retry")), this);
    _retry->setObjectName(QStringLiteral("storeLoadRetry"));
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_retryAction) _retryAction();
    });
    column->addWidget(_retry, 0, Qt::AlignLeading);
    column->addStretch(1);
    setFailure(QString());
}

// Delegating first means the bar and button exist before showLoads() can touch them.
StoreLoadFailure::StoreLoadFailure(std::vector<StoreLoad> loads, QWidget* parent) : StoreLoadFailure(parent) {
    _loads = std::move(loads);
    follow(this, feedsOf(_loads), [this] { showLoads(); });
}

void StoreLoadFailure::showLoads() {
    const auto loads = _loads;
    // Errors are checked again at the click: with "", "B", "C" the bar names B, but both B and C
    // are retried.
    setFailure(firstLoadFailure(_loads), [loads] {
        for (const StoreLoad& load : loads)
            if (!(*load.error)().isEmpty() && load.retry) load.retry();
    });
}

void StoreLoadFailure::setFailure(const QString& message, std::function<void()> retry) {
    _bar->setTitle(message);
    _retryAction = std::move(retry);
    _retry->setVisible(!message.isEmpty() && bool(_retryAction));
}

bool StoreLoadFailure::hasFailure() const { return !_bar->title().isEmpty(); }

QString StoreLoadFailure::message() const { return _bar->title(); }

StoreLoadFailure* showLoadFailureInPlaceOf(QWidget* content, std::vector<StoreLoad> loads) {
    QWidget* parent = content->parentWidget();
    auto* failure = new StoreLoadFailure(std::move(loads), parent);
    if (auto* layout = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr) {
        // Content at index 2 with stretch 1 puts the failure at 3 with the same stretch; content
        // not in this layout (-1) puts it first, with none.
        const int at = layout->indexOf(content);
        layout->insertWidget(at + 1, failure, at >= 0 ? layout->stretch(at) : 0);
    }
    // Becomes null if the content is deleted before the failure widget.
    QPointer<QWidget> shown = content;
    auto place = [failure, shown] {
        const bool failed = !firstLoadFailure(failure->loads()).isEmpty();
        failure->setVisible(failed);
        if (shown) shown->setVisible(!failed);
    };
    follow(failure, feedsOf(failure->loads()), place);
    return failure;
}

}  // namespace kalvo

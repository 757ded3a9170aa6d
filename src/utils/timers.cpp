/*
 * Passes one-shot waits to whatever the timers slot holds.
 */
#include "utils/timers.h"

#include <QTimer>

namespace kalvo {

void QtTimers::singleShot(Interval interval, const QObject* context, std::function<void()> fn) {
    // Asks the virtual length(), so a subclass that overrides only the lengths changes these waits
    // too.
    QTimer::singleShot(length(interval), context, std::move(fn));
}

// The interval is unused here; it only tells other implementations which wait this is.
void QtTimers::singleShotFor(Interval, std::chrono::milliseconds length, const QObject* context,
                             std::function<void()> fn) {
    QTimer::singleShot(length, context, std::move(fn));
}

namespace {
Seam<Timers> slot(QStringLiteral("timers"), [] { return std::shared_ptr<Timers>(std::make_shared<QtTimers>()); });
}  // namespace

Seam<Timers>& timersSeam() { return slot; }

std::chrono::milliseconds intervalOf(Interval interval) { return slot().length(interval); }

void afterInterval(Interval interval, const QObject* context, std::function<void()> fn) {
    slot().singleShot(interval, context, std::move(fn));
}

void afterIntervalFor(Interval interval, std::chrono::milliseconds length, const QObject* context,
                      std::function<void()> fn) {
    slot().singleShotFor(interval, length, context, std::move(fn));
}

}  // namespace kalvo

#include "core/delivery_queue.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/errors.h"
#include "utils/logger.h"

namespace kalvo {

DeliveryQueue& DeliveryQueue::instance() {
    static DeliveryQueue queue;
    return queue;
}

void DeliveryQueue::post(std::function<void()> delivery) {
    _pending.push_back(std::move(delivery));
    scheduleBackstop();
}

void DeliveryQueue::scheduleBackstop() {
    // Work queued outside any event dispatch (start-up code, a test body)
    // still runs once the event loop turns.
    if (_backstopScheduled || !QCoreApplication::instance()) return;
    _backstopScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        _backstopScheduled = false;
        drain();
    });
}

void DeliveryQueue::drain() {
    if (_draining) return;
    _draining = true;
    while (!_pending.empty()) {
        auto delivery = std::move(_pending.front());
        _pending.pop_front();
        runGuarded(delivery, QStringLiteral("delivery"));
    }
    _draining = false;
}

void DeliveryQueue::leaveEvent() {
    if (--_depth == 0) drain();
}

void runGuarded(const std::function<void()>& action, const QString& context) {
    try {
        action();
    } catch (...) {
        reportUnhandled(std::current_exception(), context);
    }
}

}  // namespace kalvo

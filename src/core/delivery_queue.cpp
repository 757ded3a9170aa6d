#include "core/delivery_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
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

void DeliveryQueue::post(const QObject* context, std::function<void()> delivery) {
    post([context = QPointer<const QObject>(context), delivery = std::move(delivery)] {
        if (context) delivery();
    });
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

void DeliveryQueue::leaveEvent(bool mayDrain) {
    // What an event sent by object code queued still runs: after the next
    // outermost event or at the backstop.
    if (--_depth == 0 && mayDrain) drain();
}

bool DeliveryQueue::isSentByObjectCode(const QEvent& event) {
    // Window-system events among them are no mark of the event loop either:
    // a window destroyed closes and deactivates itself through the window
    // system at once. When one of them comes from the loop, what it queued
    // runs at the backstop.
    switch (event.type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::ParentAboutToChange:
    case QEvent::ParentChange:
    case QEvent::Polish:
    case QEvent::PlatformSurface:
    case QEvent::WinIdChange:
    case QEvent::Hide:
    case QEvent::HideToParent:
    case QEvent::FocusAboutToChange:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Close:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::Destroy:
        return true;
    default:
        return false;
    }
}

void runGuarded(const std::function<void()>& action, const QString& context) {
    try {
        action();
    } catch (...) {
        reportUnhandled(std::current_exception(), context);
    }
}

}  // namespace kalvo

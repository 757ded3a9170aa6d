// The delivery queue: notifications and completions run here once the code
// that made them has returned, and before the next timer, input or socket
// event is handled.
#pragma once

#include <QObject>
#include <deque>
#include <functional>

namespace kalvo {

class DeliveryQueue {
public:
    static DeliveryQueue& instance();

    // Queues a delivery; it runs after the current event handler returns.
    void post(std::function<void()> delivery);

    // Runs every queued delivery, including those queued while draining.
    void drain();

    bool isEmpty() const { return _pending.empty(); }

    // Event-dispatch hooks for the application classes: deliveries drain
    // after each outermost event, never in the middle of one.
    void enterEvent() { ++_depth; }
    void leaveEvent();

private:
    DeliveryQueue() = default;
    void scheduleBackstop();

    std::deque<std::function<void()>> _pending;
    int _depth = 0;
    bool _draining = false;
    bool _backstopScheduled = false;
};

// Runs the action and logs what it throws; no exception leaves an event handler.
void runGuarded(const std::function<void()>& action, const QString& context);


}  // namespace kalvo

// The delivery queue: notifications and completions run here once the code
// that made them has returned, and before the next timer, input or socket
// event is handled.
#pragma once

#include <QObject>
#include <deque>
#include <functional>

class QEvent;

namespace kalvo {

class DeliveryQueue {
public:
    static DeliveryQueue& instance();

    // Queues a delivery; it runs after the current event handler returns.
    void post(std::function<void()> delivery);
    // The same, tied to `context`: dropped when that object is gone by the
    // time the delivery would run.
    void post(const QObject* context, std::function<void()> delivery);

    // Runs every queued delivery, including those queued while draining.
    void drain();

    bool isEmpty() const { return _pending.empty(); }

    // Event-dispatch hooks for the application classes: deliveries drain
    // after each outermost event that came from the event loop, never in
    // the middle of one. `mayDrain` is false for an event sent by object
    // code (decided before the event is handled).
    void enterEvent() { ++_depth; }
    void leaveEvent(bool mayDrain);

    // Whether the event is of a kind Qt sends from inside the code that
    // builds, re-parents, hides, closes or destroys objects (deleting a
    // widget deletes its layout, which sends the widget ChildRemoved), even
    // when no event handler is running, as when a test body or the code
    // after the event loop deletes a window. Draining after it would run
    // deliveries in the middle of that code, into a half-made or
    // half-destroyed object.
    static bool isSentByObjectCode(const QEvent& event);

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

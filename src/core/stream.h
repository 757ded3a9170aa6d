// Stream<N>: the change feed of an observable. Listeners subscribe with a
// Subscription handle; publishing queues one delivery on the delivery queue,
// which calls every listener subscribed at publish time, in subscription
// order, unless it has been cancelled since.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/delivery_queue.h"

namespace kalvo {

// Cancels its listener when cancelled or destroyed. Movable, not copyable.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<bool> active) : _active(std::move(active)) {}
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            _active = std::move(other._active);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (_active) *_active = false;
        _active.reset();
    }
    bool isActive() const { return _active && *_active; }

private:
    std::shared_ptr<bool> _active;
};

// A feed followed without knowing the type of its values: a view that
// reads what it shows from the stores hears only that something changed.
class AnyStream {
public:
    virtual ~AnyStream() = default;
    virtual Subscription listenToChanges(std::function<void()> listener) = 0;
};

template <class N>
class Stream : public AnyStream {
public:
    using Listener = std::function<void(const N&)>;

    Subscription listen(Listener listener) {
        auto entry = std::make_shared<Entry>();
        entry->active = std::make_shared<bool>(true);
        entry->listener = std::move(listener);
        std::erase_if(_entries, [](const auto& e) { return !*e->active; });
        _entries.push_back(entry);
        return Subscription(entry->active);
    }

    Subscription listenToChanges(std::function<void()> listener) override {
        return listen([listener = std::move(listener)](const N&) { listener(); });
    }

    void publish(const N& notification) {
        if (_entries.empty()) return;
        DeliveryQueue::instance().post([entries = _entries, notification] {
            for (const auto& entry : entries) {
                if (*entry->active) entry->listener(notification);
            }
        });
    }

private:
    struct Entry {
        std::shared_ptr<bool> active;
        Listener listener;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace kalvo

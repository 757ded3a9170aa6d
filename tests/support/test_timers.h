// Timers for tests. ShortTimers gives the intervals a test names the
// lengths it chooses, on Qt's timers. HeldTimers also holds every one-shot
// timer until the test fires it, so a test sees what was started and
// decides when the interval has passed.
#pragma once

#include <QHash>
#include <QPointer>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "utils/timers.h"

namespace kalvo::test {

class ShortTimers : public QtTimers {
public:
    using Lengths = std::initializer_list<std::pair<Interval, std::chrono::milliseconds>>;
    explicit ShortTimers(Lengths lengths) {
        for (const auto& [interval, length] : lengths) _lengths.insert(int(interval), length);
    }
    std::chrono::milliseconds length(Interval interval) const override {
        return _lengths.value(int(interval), QtTimers::specified(interval));
    }

private:
    QHash<int, std::chrono::milliseconds> _lengths;
};

class HeldTimers : public ShortTimers {
public:
    explicit HeldTimers(Lengths lengths = {}) : ShortTimers(lengths) {}

    void singleShot(Interval interval, const QObject* context, std::function<void()> fn) override {
        _held.push_back({interval, length(interval), context, QPointer<const QObject>(context), std::move(fn)});
    }
    void singleShotFor(Interval interval, std::chrono::milliseconds length, const QObject* context,
                       std::function<void()> fn) override {
        _held.push_back({interval, length, context, QPointer<const QObject>(context), std::move(fn)});
    }

    // The lengths of the held timers of `interval`, in the order started.
    std::vector<std::chrono::milliseconds> heldLengths(Interval interval) const {
        std::vector<std::chrono::milliseconds> out;
        for (const Held& held : _held)
            if (held.interval == interval) out.push_back(held.length);
        return out;
    }

    // One-shot timers of `interval` started and not fired yet.
    int pending(Interval interval) const {
        int count = 0;
        for (const Held& held : _held) count += held.interval == interval ? 1 : 0;
        return count;
    }

    // The interval has passed: runs its held timers, in the order they were
    // started, except those whose context is gone. Returns how many ran.
    int fire(Interval interval) {
        std::vector<Held> due;
        std::erase_if(_held, [&](Held& held) {
            if (held.interval != interval) return false;
            due.push_back(std::move(held));
            return true;
        });
        int ran = 0;
        for (Held& held : due) {
            if (held.hadContext && !held.context) continue;
            held.fn();
            ++ran;
        }
        return ran;
    }

private:
    struct Held {
        Interval interval;
        std::chrono::milliseconds length;
        bool hadContext;
        QPointer<const QObject> context;
        std::function<void()> fn;
        Held(Interval i, std::chrono::milliseconds l, const QObject* c, QPointer<const QObject> p,
             std::function<void()> f)
            : interval(i), length(l), hadContext(c != nullptr), context(std::move(p)), fn(std::move(f)) {}
    };
    std::vector<Held> _held;
};

}  // namespace kalvo::test

// LanIntervalTimer: a wait of one named interval on the timers seam, once
// or again and again, that a stop or a new start cancels. LanBackoffTimer:
// a wait that grows, from one named interval doubling up to another. Each
// wait is one of the seam's one-shot timers, tied to a token the next start
// or stop drops, so a test that shortens or holds the intervals shortens or
// holds them here too.
#pragma once

#include <QObject>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "utils/timers.h"

namespace kalvo {

class LanIntervalTimer {
public:
    enum class Repeat { once, again };

    LanIntervalTimer(Interval interval, Repeat repeat, std::function<void()> tick)
        : _interval(interval), _repeat(repeat), _tick(std::move(tick)) {}

    // Waits the whole interval from now; a wait under way is dropped.
    void start() {
        _token = std::make_unique<QObject>();
        wait();
    }
    void stop() { _token.reset(); }
    bool isActive() const { return _token != nullptr; }

private:
    void wait() {
        afterInterval(_interval, _token.get(), [this] {
            if (_repeat == Repeat::once) _token.reset();
            else wait();
            _tick();
        });
    }

    const Interval _interval;
    const Repeat _repeat;
    const std::function<void()> _tick;
    std::unique_ptr<QObject> _token;
};

class LanBackoffTimer {
public:
    LanBackoffTimer(Interval first, Interval longest, std::function<void()> tick)
        : _first(first), _longest(longest), _tick(std::move(tick)) {}

    // Waits the current wait unless one is under way: at first `first`'s
    // length.
    void start() {
        if (_token) return;
        _waited = current();
        _token = std::make_unique<QObject>();
        afterIntervalFor(_first, _waited, _token.get(), [this] {
            _token.reset();
            _tick();
        });
    }
    // The next wait is twice as long, at most `longest`'s length.
    void lengthen() {
        if (current() < intervalOf(_longest) && _doublings < kMostDoublings) ++_doublings;
    }
    // Drops the wait under way; the next is as long.
    void stop() { _token.reset(); }
    // The next wait is the first one again.
    void reset() { _doublings = 0; }
    bool isActive() const { return _token != nullptr; }
    // The length of the last wait started.
    std::chrono::milliseconds lastWait() const { return _waited; }

private:
    std::chrono::milliseconds current() const {
        using std::chrono::milliseconds;
        return std::min<milliseconds>(intervalOf(_first) * (milliseconds::rep(1) << _doublings), intervalOf(_longest));
    }

    // Far past any longest wait: the count never overflows the shift.
    static constexpr int kMostDoublings = 30;
    const Interval _first;
    const Interval _longest;
    const std::function<void()> _tick;
    int _doublings = 0;
    std::chrono::milliseconds _waited{0};
    std::unique_ptr<QObject> _token;
};

}  // namespace kalvo

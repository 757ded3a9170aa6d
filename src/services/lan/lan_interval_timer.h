// LanIntervalTimer: a wait of one named interval on the timers seam, once
// or again and again, that a stop or a new start cancels. Each wait is one
// of the seam's one-shot timers, tied to a token the next start or stop
// drops, so a test that shortens or holds the interval shortens or holds it
// here too.
#pragma once

#include <QObject>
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

}  // namespace kalvo

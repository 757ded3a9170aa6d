// Holds the work that reaches a named stop point (utils/stop_points.h) on
// its own thread until the test lets it go, so a test can act while, say,
// a restore is half-way through extracting its archive. One at a time.
#pragma once

#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <cstring>

#include "utils/stop_points.h"

namespace kalvo::test {

class HeldStopPoint {
public:
    explicit HeldStopPoint(const char* point) {
        state().point = point;
        state().reached = false;
        while (state().gate.tryAcquire()) {
        }
        stop_points::setHook(&HeldStopPoint::hook);
    }
    ~HeldStopPoint() {
        release();
        stop_points::setHook(nullptr);
    }
    HeldStopPoint(const HeldStopPoint&) = delete;
    HeldStopPoint& operator=(const HeldStopPoint&) = delete;

    // Turns the event loop until the work stands at the point.
    bool waitReached(int timeoutMs = 20000) const {
        return QTest::qWaitFor([] { return state().reached.load(); }, timeoutMs);
    }
    bool reached() const { return state().reached.load(); }
    // Lets the held work go on; the point holds nothing afterwards.
    void release() {
        if (_released) return;
        _released = true;
        state().gate.release();
    }

private:
    struct State {
        const char* point = nullptr;
        std::atomic<bool> reached{false};
        QSemaphore gate;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void hook(const char* name) {
        State& s = state();
        if (std::strcmp(name, s.point) != 0 || s.reached.exchange(true)) return;
        s.gate.acquire();
    }

    bool _released = false;
};

}  // namespace kalvo::test

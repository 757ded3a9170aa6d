// A clock for tests: it answers what the test sets, and its steady clock
// moves only when the test moves it.
#pragma once

#include <functional>
#include <utility>

#include "utils/clock.h"

namespace kalvo::test {

class FakeClock : public Clock {
public:
    FakeClock() = default;
    explicit FakeClock(QDateTime fixed) : answer([fixed] { return fixed; }) {}
    explicit FakeClock(std::function<QDateTime()> now) : answer(std::move(now)) {}

    // What now() gives.
    std::function<QDateTime()> answer = [] { return QDateTime::fromMSecsSinceEpoch(0); };
    // What steadyMs() gives.
    qint64 steady = 0;

    QDateTime now() const override { return answer(); }
    qint64 steadyMs() const override { return steady; }
};

}  // namespace kalvo::test

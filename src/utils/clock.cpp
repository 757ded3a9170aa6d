#include "utils/clock.h"

namespace kalvo::clock {

namespace {
std::function<QDateTime()>& override() {
    static std::function<QDateTime()> fn;
    return fn;
}
}  // namespace

QDateTime now() { return override() ? override()() : QDateTime::currentDateTime(); }
qint64 nowMs() { return now().toMSecsSinceEpoch(); }
void setNowForTests(std::function<QDateTime()> now) { override() = std::move(now); }

}  // namespace kalvo::clock

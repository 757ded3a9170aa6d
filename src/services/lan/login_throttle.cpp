/*
 * Counts failed log-ins per pair of address and user name and derives a growing wait from the
 * count. A caller asks waitLeft before checking a password, then reports the outcome through
 * failed or succeeded; nothing here blocks by itself. The counts live in memory only, and
 * forgetOld keeps the table from growing with every new pair.
 */
#include "services/lan/login_throttle.h"

#include <algorithm>
#include <vector>

#include "utils/clock.h"
#include "utils/timers.h"

namespace kalvo {

namespace {

// Pairs followed at most; beyond, those quiet longest are forgotten.
constexpr int kMaxPairs = 4096;

}  // namespace

QString LoginThrottle::keyOf(const QString& username, const QString& address) {
    // The line break keeps the two parts apart, so "ab" with "c" and "a" with "bc" give different
    // keys.
    return address + QLatin1Char('\n') + username;
}

qint64 LoginThrottle::waitLeft(const QString& username, const QString& address) const {
    const auto it = _failures.constFind(keyOf(username, address));
    if (it == _failures.constEnd()) return 0;
    return std::max<qint64>(0, it->blockedUntilMs - clock::steadyMs());
}

qint64 LoginThrottle::failed(const QString& username, const QString& address) {
    const qint64 now = clock::steadyMs();
    // Runs before the entry is fetched, since erasing afterwards could invalidate the reference or
    // drop the pair being counted.
    if (_failures.size() >= kMaxPairs) forgetOld(now);
    Failures& failures = _failures[keyOf(username, address)];
    ++failures.count;
    failures.lastMs = now;
    // With _freeFailures at 5, failures one to four cost nothing and the fifth starts the first
    // wait.
    if (failures.count < _freeFailures) return 0;
    const qint64 first = intervalOf(Interval::lanLoginDelay).count();
    const qint64 longest = intervalOf(Interval::lanLoginDelayLongest).count();
    qint64 wait = first;
    // With a first wait of 1000, a longest of 5000 and 5 free failures, the seventh failure
    // doubles twice to 4000 and the eighth reaches 8000, cut to 5000 below. Stopping at the
    // longest also keeps a high count from overflowing the wait.
    for (int extra = failures.count - _freeFailures; extra > 0 && wait < longest; --extra) wait *= 2;
    wait = std::min(wait, longest);
    failures.blockedUntilMs = now + wait;
    return wait;
}

void LoginThrottle::succeeded(const QString& username, const QString& address) {
    _failures.remove(keyOf(username, address));
}

void LoginThrottle::forgetOld(qint64 nowMs) {
    const qint64 longest = intervalOf(Interval::lanLoginDelayLongest).count();
    for (auto it = _failures.begin(); it != _failures.end();) {
        if (it->blockedUntilMs <= nowMs && nowMs - it->lastMs > longest) it = _failures.erase(it);
        else ++it;
    }
    // Still full: drop the ones that failed longest ago.
    if (_failures.size() < kMaxPairs) return;
    std::vector<qint64> times;
    times.reserve(size_t(_failures.size()));
    for (const auto& failures : std::as_const(_failures)) times.push_back(failures.lastMs);
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    // For times 10, 20, 30 and 40 this is 30, so at least half the pairs become candidates.
    const qint64 median = times[times.size() / 2];
    for (auto it = _failures.begin(); it != _failures.end();) {
        // Pairs still blocked stay whatever their age, so making room cuts no wait short.
        if (it->lastMs <= median && it->blockedUntilMs <= nowMs) it = _failures.erase(it);
        else ++it;
    }
}

}  // namespace kalvo

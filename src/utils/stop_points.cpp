/*
 * Keeps one process-wide hook in an atomic, so it can be read from any thread.
 */
#include "utils/stop_points.h"

#include <atomic>

namespace kalvo::stop_points {

namespace {
std::atomic<Hook> installed{nullptr};
}  // namespace

void setHook(Hook hook) { installed.store(hook); }

void reach(const char* pointName) {
    if (Hook hook = installed.load()) hook(pointName);
}

}  // namespace kalvo::stop_points

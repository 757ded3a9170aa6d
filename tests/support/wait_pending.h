// Waits in a test until a Pending has settled, turning the event loop.
#pragma once

#include <QTest>

#include "core/pending.h"

namespace kalvo::test {

template <class T>
bool waitSettled(const Pending<T>& pending, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return pending.isSettled(); }, timeoutMs);
}

// The error text of a settled Pending, "" when it succeeded.
template <class T>
QString settledError(const Pending<T>& pending) {
    return pending.hasError() ? errorText(pending.error()) : QString();
}

}  // namespace kalvo::test

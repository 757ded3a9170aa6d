// Waits in a test until a Pending has settled, or until what is already
// queued has run, turning the event loop.
#pragma once

#include <QCoreApplication>
#include <QTest>

#include "core/delivery_queue.h"
#include "core/pending.h"

namespace kalvo::test {

template <class T>
bool waitSettled(const Pending<T>& pending, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return pending.isSettled(); }, timeoutMs);
}

// Runs what is already queued: posted events, widgets waiting to be
// deleted, and the notifications in the delivery queue with whatever they
// queue in turn. False when the delivery queue did not empty in time.
inline bool runQueued(int timeoutMs = 5000) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return QTest::qWaitFor([] { return DeliveryQueue::instance().isEmpty(); }, timeoutMs);
}

// The error text of a settled Pending, "" when it succeeded.
template <class T>
QString settledError(const Pending<T>& pending) {
    return pending.hasError() ? errorText(pending.error()) : QString();
}

}  // namespace kalvo::test

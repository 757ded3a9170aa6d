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
// deleted, the notifications in the delivery queue with whatever they
// queue in turn, and the layouts all that asks for. A few rounds, since a
// delivery may make widgets whose showing queues more. False when the
// delivery queue did not empty in time: a test that reads what the
// deliveries did checks it (QVERIFY).
[[nodiscard]] inline bool runQueued(int timeoutMs = 5000) {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (!QTest::qWaitFor([] { return DeliveryQueue::instance().isEmpty(); }, timeoutMs)) {
            qWarning("deliveries still queued after %d ms", timeoutMs);
            return false;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return true;
}

// The error text of a settled Pending, "" when it succeeded.
template <class T>
QString settledError(const Pending<T>& pending) {
    return pending.hasError() ? errorText(pending.error()) : QString();
}

}  // namespace kalvo::test

// Application classes that drain the delivery queue after every outermost
// event from the event loop and keep exceptions out of Qt's event handling.
#pragma once

#include <QCoreApplication>
#include <QThread>

#include "core/delivery_queue.h"
#include "core/errors.h"
#include "utils/clock.h"

namespace kalvo {

template <class Base>
class DeliveringApplication : public Base {
public:
    // The zone is pinned before Qt starts any thread of its own.
    DeliveringApplication(int& argc, char** argv) : Base(pinnedZone(argc), argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        // Qt's own threads (network access, host lookups) dispatch their
        // events through here as well. The queue belongs to the
        // user-interface thread: draining it from another thread would run
        // continuations there, racing the thread they were written for.
        if (QThread::currentThread() != this->thread()) return guardedNotify(receiver, event);
        auto& queue = DeliveryQueue::instance();
        const bool mayDrain = !DeliveryQueue::isSentByObjectCode(*event);
        queue.enterEvent();
        const bool result = guardedNotify(receiver, event);
        queue.leaveEvent(mayDrain);
        return result;
    }

private:
    bool guardedNotify(QObject* receiver, QEvent* event) {
        try {
            return Base::notify(receiver, event);
        } catch (...) {
            reportUnhandled(std::current_exception(), QStringLiteral("event handler"));
        }
        return false;
    }

    static int& pinnedZone(int& argc) {
        clock::pinLocalTimeZone();
        return argc;
    }
};

// The application class of programs and tests without widgets.
using KalvoCoreApplication = DeliveringApplication<QCoreApplication>;

}  // namespace kalvo

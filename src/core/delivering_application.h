// Application classes that drain the delivery queue after every outermost
// event from the event loop and keep exceptions out of Qt's event handling.
#pragma once

#include <QCoreApplication>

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
        auto& queue = DeliveryQueue::instance();
        const bool mayDrain = !DeliveryQueue::isSentByObjectCode(*event);
        queue.enterEvent();
        bool result = false;
        try {
            result = Base::notify(receiver, event);
        } catch (...) {
            reportUnhandled(std::current_exception(), QStringLiteral("event handler"));
        }
        queue.leaveEvent(mayDrain);
        return result;
    }

private:
    static int& pinnedZone(int& argc) {
        clock::pinLocalTimeZone();
        return argc;
    }
};

// The application class of programs and tests without widgets.
using KalvoCoreApplication = DeliveringApplication<QCoreApplication>;

}  // namespace kalvo

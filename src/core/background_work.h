// Work that would hold up the user-interface thread (copying files, writing
// and reading archives) runs on the global thread pool; its outcome settles
// a Pending back on the user-interface thread.
#pragma once

#include <QCoreApplication>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/pending.h"

namespace kalvo {

// Runs `work() -> T` on the thread pool. `work` must touch no
// user-interface object, hold no Pending or Promise and log nothing (the
// log belongs to the user-interface thread); a throw fails the result.
template <class T, class Work>
Pending<T> runInBackground(Work work) {
    struct Outcome {
        Promise<T> promise;
        std::optional<detail::Stored<T>> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    Pending<T> result = outcome->promise.pending();
    QThreadPool::globalInstance()->start([outcome, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                outcome->value.emplace();
            } else {
                outcome->value.emplace(work());
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        // The only reference moves into the reply, so the result is released
        // on the user-interface thread, never here.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [outcome = std::move(outcome)] {
                if (outcome->error)
                    outcome->promise.reject(outcome->error);
                else if constexpr (std::is_void_v<T>)
                    outcome->promise.resolve();
                else
                    outcome->promise.resolve(std::move(*outcome->value));
            },
            Qt::QueuedConnection);
    });
    return result;
}

}  // namespace kalvo

// Pending<T>: the one way a result that completes later reaches the code that
// asked for it (database replies, box opens, file work, LAN calls).
//
// A Pending is settled once, with a value or an error, on the user-interface
// thread. Continuations never run inside the call that settles or attaches
// them: they go through the delivery queue, so they run once the current code
// has returned. Errors travel with the result down a chain of `then` calls
// until something handles them; an error nobody handled is logged.
// A continuation may be tied to a context QObject (`then(context, ...)` and
// the other forms): once that object is gone by the time the continuation
// would run, it is dropped, so a closed screen or a destroyed service is
// never called back. What it would have settled is dropped as well, and so
// is everything chained to that; an error passes on as before and is logged
// when nothing handles it.
// Work on another thread settles its Promise only after hopping back to the
// user-interface thread (QMetaObject::invokeMethod with a queued connection).
#pragma once

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/delivery_queue.h"
#include "core/errors.h"

namespace kalvo {

template <class T>
class Pending;
template <class T>
class Promise;

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct PendingState {
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    // With a value or an error.
    bool settled = false;
    // Never to settle: the continuation that would have settled it was
    // dropped. Its own continuations still run, to drop what they settle.
    bool dropped = false;
    bool handled = false;
    std::vector<std::function<void()>> continuations;

    ~PendingState() {
        if (settled && error && !handled) reportUnhandled(error, QStringLiteral("async result"));
    }

    bool isFinal() const { return settled || dropped; }

    void whenSettled(std::function<void()> continuation) {
        if (isFinal())
            DeliveryQueue::instance().post(std::move(continuation));
        else
            continuations.push_back(std::move(continuation));
    }

    void settle() {
        settled = true;
        runContinuations();
    }
    void drop() {
        dropped = true;
        runContinuations();
    }

private:
    void runContinuations() {
        auto pending = std::move(continuations);
        continuations.clear();
        for (auto& c : pending) DeliveryQueue::instance().post(std::move(c));
    }
};

// Whom a continuation answers to: nobody (it always runs) or a context
// object (it is dropped once that object is destroyed). Read on the
// user-interface thread, when the continuation is about to run.
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(const QObject* context) : _tied(true), _context(context) {}
    bool isGone() const { return _tied && !_context; }

private:
    bool _tied = false;
    QPointer<const QObject> _context;
};

template <class>
struct IsPending : std::false_type {};
template <class U>
struct IsPending<Pending<U>> : std::true_type {};

template <class F, class T>
struct ValueCallResult {
    using type = std::invoke_result_t<F, const T&>;
};
template <class F>
struct ValueCallResult<F, void> {
    using type = std::invoke_result_t<F>;
};

template <class R>
struct Unwrap {
    using type = R;
};
template <class U>
struct Unwrap<Pending<U>> {
    using type = U;
};

}  // namespace detail

template <class T>
class Pending {
public:
    using ValueType = T;

    Pending() : _state(std::make_shared<detail::PendingState<T>>()) {}

    template <class U = T, std::enable_if_t<!std::is_void_v<U>, int> = 0>
    static Pending resolved(U value) {
        Promise<T> p;
        p.resolve(std::move(value));
        return p.pending();
    }
    template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0>
    static Pending resolved() {
        Promise<T> p;
        p.resolve();
        return p.pending();
    }
    static Pending failed(std::exception_ptr error) {
        Promise<T> p;
        p.reject(std::move(error));
        return p.pending();
    }
    template <class E>
    static Pending failedWith(const E& error) {
        return failed(std::make_exception_ptr(error));
    }

    bool isSettled() const { return _state->settled; }
    // Whether it will never settle, its continuation having been dropped with
    // its context.
    bool isDropped() const { return _state->dropped; }
    // Whether both stand for the same result (copies of one Pending).
    bool isSameAs(const Pending& other) const { return _state == other._state; }
    bool hasError() const { return _state->settled && _state->error; }
    std::exception_ptr error() const {
        _state->handled = true;
        return _state->error;
    }
    // The value of a settled, successful result.
    const detail::Stored<T>& value() const { return *_state->value; }

    // Runs `onValue` with the value once settled; its result (a value or
    // another Pending) settles the returned Pending. An error skips
    // `onValue` and passes on.
    template <class F>
    auto then(F onValue) const {
        return thenFor(detail::Receiver(), std::move(onValue));
    }
    // The same, tied to `context`: once it is destroyed `onValue` never runs
    // and the returned Pending is dropped with it; an error still passes on.
    template <class F>
    auto then(const QObject* context, F onValue) const {
        return thenFor(detail::Receiver(context), std::move(onValue));
    }

    // Handles an error: `onError(exception_ptr)` gives the replacement value
    // (nothing for Pending<void>) or another Pending that settles the
    // returned one, or throws to fail the returned Pending.
    template <class F>
    Pending<T> catchError(F onError) const {
        return catchErrorFor(detail::Receiver(), std::move(onError));
    }
    // The same, tied to `context`: once it is destroyed the error is not
    // handled here but passes on.
    template <class F>
    Pending<T> catchError(const QObject* context, F onError) const {
        return catchErrorFor(detail::Receiver(context), std::move(onError));
    }

    // Ends a chain: one of the two callbacks runs once settled.
    template <class OnValue, class OnError>
    void subscribe(OnValue onValue, OnError onError) const {
        subscribeFor(detail::Receiver(), std::move(onValue), std::move(onError));
    }
    // The same, tied to `context`: once it is destroyed neither runs, and an
    // error is logged as one nobody handled.
    template <class OnValue, class OnError>
    void subscribe(const QObject* context, OnValue onValue, OnError onError) const {
        subscribeFor(detail::Receiver(context), std::move(onValue), std::move(onError));
    }

    // Runs `action` once settled, whatever the outcome; the outcome passes on.
    template <class F>
    Pending<T> finally(F action) const {
        return finallyFor(detail::Receiver(), std::move(action));
    }
    // The same, tied to `context`: once it is destroyed `action` is skipped
    // and the outcome passes on.
    template <class F>
    Pending<T> finally(const QObject* context, F action) const {
        return finallyFor(detail::Receiver(context), std::move(action));
    }

    // Drops the value: completes when this completes.
    Pending<void> discardValue() const {
        return then([](auto&&...) {});
    }

private:
    template <class U>
    friend class Pending;
    friend class Promise<T>;
    friend Pending<void> whenAll(const std::vector<Pending<void>>& all);

    template <class F>
    auto thenFor(detail::Receiver receiver, F onValue) const {
        using R = typename detail::ValueCallResult<F, T>::type;
        using Out = typename detail::Unwrap<R>::type;
        Promise<Out> out;
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, out, receiver, onValue = std::move(onValue)]() mutable {
            if (state->dropped || state->error) {
                passOnFailure(*state, out);
                return;
            }
            if (receiver.isGone()) {
                out.drop();
                return;
            }
            try {
                if constexpr (detail::IsPending<R>::value) {
                    R next = invokeWithValue(onValue, *state);
                    next.forwardTo(out);
                } else if constexpr (std::is_void_v<R>) {
                    invokeWithValue(onValue, *state);
                    out.resolve();
                } else {
                    out.resolve(invokeWithValue(onValue, *state));
                }
            } catch (...) {
                out.reject(std::current_exception());
            }
        });
        return out.pending();
    }

    template <class F>
    Pending<T> catchErrorFor(detail::Receiver receiver, F onError) const {
        Promise<T> out;
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, out, receiver, onError = std::move(onError)]() mutable {
            if (!state->error || receiver.isGone()) {
                passOn(*state, out);
                return;
            }
            try {
                using R = decltype(onError(state->error));
                if constexpr (detail::IsPending<R>::value) {
                    // A retry: the returned Pending waits for it.
                    R next = onError(state->error);
                    next.forwardTo(out);
                } else if constexpr (std::is_void_v<T>) {
                    onError(state->error);
                    out.resolve();
                } else {
                    out.resolve(onError(state->error));
                }
            } catch (...) {
                out.reject(std::current_exception());
            }
        });
        return out.pending();
    }

    template <class OnValue, class OnError>
    void subscribeFor(detail::Receiver receiver, OnValue onValue, OnError onError) const {
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, receiver, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
            if (state->dropped) return;
            if (receiver.isGone()) {
                // The handler went with its owner; the error is not lost unseen.
                if (state->error) reportUnhandled(state->error, QStringLiteral("async result"));
                return;
            }
            if (state->error)
                onError(state->error);
            else
                invokeWithValue(onValue, *state);
        });
    }

    template <class F>
    Pending<T> finallyFor(detail::Receiver receiver, F action) const {
        Promise<T> out;
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, out, receiver, action = std::move(action)]() mutable {
            if (!state->dropped && !receiver.isGone()) action();
            passOn(*state, out);
        });
        return out.pending();
    }

    // Gives `out` this final outcome: the value, the error or the drop.
    template <class Out>
    static void passOn(const detail::PendingState<T>& state, const Promise<Out>& out) {
        if (state.dropped || state.error)
            passOnFailure(state, out);
        else if constexpr (std::is_void_v<T>)
            out.resolve();
        else
            out.resolve(*state.value);
    }
    // The same for an outcome without a value, which any Pending can take.
    template <class Out>
    static void passOnFailure(const detail::PendingState<T>& state, const Promise<Out>& out) {
        if (state.dropped)
            out.drop();
        else
            out.reject(state.error);
    }

    template <class F>
    static decltype(auto) invokeWithValue(F& f, detail::PendingState<T>& state) {
        if constexpr (std::is_void_v<T>)
            return f();
        else
            return f(*state.value);
    }

    template <class Out>
    void forwardTo(Promise<Out> out) const {
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, out]() mutable { passOn(*state, out); });
    }

    std::shared_ptr<detail::PendingState<T>> _state;
};

// The settling side of a Pending. Copies share one result.
template <class T>
class Promise {
public:
    Promise() = default;

    Pending<T> pending() const { return _pending; }
    bool isSettled() const { return _pending._state->settled; }

    template <class U = T, std::enable_if_t<!std::is_void_v<U>, int> = 0>
    void resolve(U value) const {
        auto& s = *_pending._state;
        if (s.isFinal()) return;
        s.value.emplace(std::move(value));
        s.settle();
    }
    template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0>
    void resolve() const {
        auto& s = *_pending._state;
        if (s.isFinal()) return;
        s.value.emplace();
        s.settle();
    }
    void reject(std::exception_ptr error) const {
        auto& s = *_pending._state;
        if (s.isFinal()) return;
        s.error = std::move(error);
        s.settle();
    }
    template <class E>
    void rejectWith(const E& error) const {
        reject(std::make_exception_ptr(error));
    }

private:
    template <class U>
    friend class Pending;
    friend Pending<void> whenAll(const std::vector<Pending<void>>& all);

    void drop() const {
        auto& s = *_pending._state;
        if (!s.isFinal()) s.drop();
    }

    Pending<T> _pending;
};

// Completes when every given Pending has completed; fails with the first
// error; is dropped when one of them is.
Pending<void> whenAll(const std::vector<Pending<void>>& all);

}  // namespace kalvo

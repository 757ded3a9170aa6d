// Pending<T>: the one way a result that completes later reaches the code that
// asked for it (database replies, box opens, file work, LAN calls).
//
// A Pending is settled once, with a value or an error, on the user-interface
// thread. Continuations never run inside the call that settles or attaches
// them: they go through the delivery queue, so they run once the current code
// has returned. Errors travel with the result down a chain of `then` calls
// until something handles them; an error nobody handled is logged.
// Work on another thread settles its Promise only after hopping back to the
// user-interface thread (QMetaObject::invokeMethod with a queued connection).
#pragma once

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
    bool settled = false;
    bool handled = false;
    std::vector<std::function<void()>> continuations;

    ~PendingState() {
        if (settled && error && !handled) reportUnhandled(error, QStringLiteral("async result"));
    }

    void whenSettled(std::function<void()> continuation) {
        if (settled)
            DeliveryQueue::instance().post(std::move(continuation));
        else
            continuations.push_back(std::move(continuation));
    }

    void settle() {
        settled = true;
        auto pending = std::move(continuations);
        continuations.clear();
        for (auto& c : pending) DeliveryQueue::instance().post(std::move(c));
    }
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
        using R = typename detail::ValueCallResult<F, T>::type;
        using Out = typename detail::Unwrap<R>::type;
        Promise<Out> out;
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, out, onValue = std::move(onValue)]() mutable {
            if (state->error) {
                out.reject(state->error);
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

    // Handles an error: `onError(exception_ptr)` gives the replacement value
    // (nothing for Pending<void>) or another Pending that settles the
    // returned one, or throws to fail the returned Pending.
    template <class F>
    Pending<T> catchError(F onError) const {
        Promise<T> out;
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, out, onError = std::move(onError)]() mutable {
            if (!state->error) {
                if constexpr (std::is_void_v<T>)
                    out.resolve();
                else
                    out.resolve(*state->value);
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

    // Ends a chain: one of the two callbacks runs once settled.
    template <class OnValue, class OnError>
    void subscribe(OnValue onValue, OnError onError) const {
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
            if (state->error)
                onError(state->error);
            else
                invokeWithValue(onValue, *state);
        });
    }

    // Runs `action` once settled, whatever the outcome; the outcome passes on.
    template <class F>
    Pending<T> finally(F action) const {
        Promise<T> out;
        auto state = _state;
        state->handled = true;
        state->whenSettled([state, out, action = std::move(action)]() mutable {
            action();
            if (state->error)
                out.reject(state->error);
            else if constexpr (std::is_void_v<T>)
                out.resolve();
            else
                out.resolve(*state->value);
        });
        return out.pending();
    }

    // Drops the value: completes when this completes.
    Pending<void> discardValue() const {
        return then([](auto&&...) {});
    }

private:
    template <class U>
    friend class Pending;
    friend class Promise<T>;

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
        state->whenSettled([state, out]() mutable {
            if (state->error)
                out.reject(state->error);
            else if constexpr (std::is_void_v<T>)
                out.resolve();
            else
                out.resolve(*state->value);
        });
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
        if (s.settled) return;
        s.value.emplace(std::move(value));
        s.settle();
    }
    template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0>
    void resolve() const {
        auto& s = *_pending._state;
        if (s.settled) return;
        s.value.emplace();
        s.settle();
    }
    void reject(std::exception_ptr error) const {
        auto& s = *_pending._state;
        if (s.settled) return;
        s.error = std::move(error);
        s.settle();
    }
    template <class E>
    void rejectWith(const E& error) const {
        reject(std::make_exception_ptr(error));
    }

private:
    Pending<T> _pending;
};

// Completes when every given Pending has completed; fails with the first error.
Pending<void> whenAll(const std::vector<Pending<void>>& all);

}  // namespace kalvo

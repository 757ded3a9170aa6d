// ObservableBase and ObservableState: shared state that screens and services
// observe. Notifications are delivered after the notifying code returns, in
// registration order; observer callbacks run first, then every other
// listener of the stream.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/stream.h"
#include "utils/logger.h"

namespace kalvo {

// Identity of an observer callback: the object it is bound to and which of
// its functions it is. Registering an equal key twice registers it once.
struct ObserverKey {
    const void* object = nullptr;
    QByteArray function;
    quint64 serial = 0;  // tells apart callbacks registered without identity
    bool operator==(const ObserverKey&) const = default;

    template <class O, class M>
    static ObserverKey of(const O* object, M method) {
        QByteArray bytes(sizeof(method), '\0');
        std::memcpy(bytes.data(), &method, sizeof(method));
        return {object, bytes, 0};
    }
    static ObserverKey named(const void* object, const char* name) { return {object, QByteArray(name), 0}; }
    static ObserverKey unique() {
        static quint64 counter = 0;
        return {nullptr, QByteArray(), ++counter};
    }
};

template <class N>
class ObservableBase {
public:
    using Notification = N;
    using Callback = std::function<void(const N&)>;

    ObservableBase() {
        _dispatcher = _stream.listen([this](const N& n) { dispatch(n); });
    }
    virtual ~ObservableBase() = default;
    ObservableBase(const ObservableBase&) = delete;
    ObservableBase& operator=(const ObservableBase&) = delete;

    Stream<N>& stream() { return _stream; }

    // Registers a callback under its key; returns its position in the list.
    int observe(const ObserverKey& key, Callback callback) {
        for (size_t i = 0; i < _observers.size(); ++i) {
            if (_observers[i]->key == key) return static_cast<int>(i);
        }
        _observers.push_back(std::make_shared<Entry>(Entry{key, std::move(callback), true}));
        return static_cast<int>(_observers.size() - 1);
    }
    template <class O>
    int observe(O* object, void (O::*method)(const N&)) {
        return observe(ObserverKey::of(object, method), [object, method](const N& n) { (object->*method)(n); });
    }
    // A callback without identity: each call registers a new one.
    int observe(Callback callback) { return observe(ObserverKey::unique(), std::move(callback)); }

    void unObserve(const ObserverKey& key) {
        std::erase_if(_observers, [&key](const std::shared_ptr<Entry>& e) {
            if (!(e->key == key)) return false;
            e->active = false;
            return true;
        });
    }
    template <class O>
    void unObserve(O* object, void (O::*method)(const N&)) {
        unObserve(ObserverKey::of(object, method));
    }

    virtual void notifyObservers(const N& notification) {
        if (_silentDepth > 0) return;
        _stream.publish(notification);
    }

    // Runs the action with every notification dropped, nested ones included.
    void silently(const std::function<void()>& action) {
        ++_silentDepth;
        try {
            action();
        } catch (...) {
            logger("Error during silent modification: " + errorText(std::current_exception()), QString());
        }
        --_silentDepth;
    }

    int silentDepth() const { return _silentDepth; }
    size_t observerCount() const { return _observers.size(); }

private:
    struct Entry {
        ObserverKey key;
        Callback callback;
        bool active;  // cleared when unregistered
    };

    // Walks a copy of the list: a callback may register or unregister
    // observers, and the one running stays alive until it returns. Those
    // registered meanwhile hear the next notification; those unregistered
    // meanwhile are not called any more.
    void dispatch(const N& notification) {
        const std::vector<std::shared_ptr<Entry>> observers = _observers;
        for (const auto& entry : observers) {
            if (!entry->active) continue;
            try {
                entry->callback(notification);
            } catch (...) {
                logger("Error while trying to register an observer: " + errorText(std::current_exception()));
            }
        }
    }

    Stream<N> _stream;
    Subscription _dispatcher;
    std::vector<std::shared_ptr<Entry>> _observers;
    int _silentDepth = 0;
};

// One observable value. Setting a value notifies with it, also when it equals
// the old one; an absent value changes nothing.
template <class T>
class ObservableState : public ObservableBase<T> {
public:
    explicit ObservableState(T initial) : _value(std::move(initial)) {}

    const T& call() const { return _value; }
    const T& call(std::optional<T> value) {
        if (value) {
            _value = std::move(*value);
            this->notifyObservers(_value);
        }
        return _value;
    }
    const T& operator()() const { return _value; }
    void set(T value) { call(std::optional<T>(std::move(value))); }

private:
    T _value;
};

}  // namespace kalvo

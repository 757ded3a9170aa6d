// TaskQueue: runs operations that finish later one after another, with a
// pause between one task's end and the next task's start.
#pragma once

#include <QObject>
#include <chrono>
#include <deque>
#include <functional>

#include "core/pending.h"

namespace kalvo {

class TaskQueue {
public:
    static constexpr std::chrono::milliseconds kDefaultPause{250};

    explicit TaskQueue(std::chrono::milliseconds pause = kDefaultPause) : _pause(pause) {}

    // Queues the task; the result completes with the task's result or error.
    template <class T>
    Pending<T> add(std::function<Pending<T>()> task) {
        Promise<T> result;
        _tasks.push_back([task = std::move(task), result]() -> Pending<void> {
            Pending<T> running = [&]() {
                try {
                    return task();
                } catch (...) {
                    return Pending<T>::failed(std::current_exception());
                }
            }();
            Promise<void> done;
            running.subscribe(
                [result, done](const auto&... value) {
                    result.resolve(value...);
                    done.resolve();
                },
                [result, done](std::exception_ptr e) {
                    result.reject(e);
                    done.resolve();
                });
            return done.pending();
        });
        process();
        return result.pending();
    }

    bool isProcessing() const { return _isProcessing; }
    std::chrono::milliseconds pause() const { return _pause; }

private:
    void process();
    void runNext();

    std::deque<std::function<Pending<void>()>> _tasks;
    bool _isProcessing = false;
    std::chrono::milliseconds _pause;
    // What the next task's start is tied to: a queue destroyed meanwhile
    // starts nothing. Last, so it goes first.
    QObject _lifetime;
};

// Spaces the loading of record avatars in the demonstration deployment.
TaskQueue& demoAvatarRequestQue();

}  // namespace kalvo

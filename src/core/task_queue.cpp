/*
 * Runs queued tasks one at a time, each start following the previous end by the pause.
 */
#include "core/task_queue.h"

#include <QTimer>

namespace kalvo {

void TaskQueue::process() {
    if (_isProcessing || _tasks.empty()) return;
    _isProcessing = true;
    runNext();
}

void TaskQueue::runNext() {
    auto runner = std::move(_tasks.front());
    _tasks.pop_front();
    // A failed task also lands in the first callback, because add resolves the runner either way.
    runner().subscribe(
        &_lifetime,
        [this] {
            if (_tasks.empty()) {
                _isProcessing = false;
                return;
            }
            QTimer::singleShot(_pause, &_lifetime, [this] { runNext(); });
        },
        [](std::exception_ptr) {});
}

TaskQueue& demoAvatarRequestQue() {
    static TaskQueue queue(TaskQueue::kDefaultPause);
    return queue;
}

}  // namespace kalvo

#include "core/task_queue.h"

#include <QCoreApplication>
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
    runner().subscribe(
        [this] {
            if (_tasks.empty()) {
                _isProcessing = false;
                return;
            }
            QTimer::singleShot(_pause, QCoreApplication::instance(), [this] { runNext(); });
        },
        [](std::exception_ptr) {});
}

TaskQueue& demoAvatarRequestQue() {
    static TaskQueue queue(TaskQueue::kDefaultPause);
    return queue;
}

}  // namespace kalvo

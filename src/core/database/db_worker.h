// The database worker: one thread that owns the SQLite connection and runs
// jobs one at a time, in the order they were queued. A job's outcome goes
// back to the user-interface thread and settles its Pending there. A long
// job may run in slices: after each one it goes to the back of the queue,
// so the statements queued meanwhile do not wait for all of it.
#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/database/database_error.h"
#include "core/database/sqlite_connection.h"
#include "core/pending.h"

namespace kalvo::db {

class DbWorker : public QThread {
    Q_OBJECT
public:
    // Gives true when done; false runs it again after the jobs queued by then.
    using Job = std::function<bool(SqliteConnection&)>;

    // The process's worker, started on first use. Call on the UI thread.
    static DbWorker& instance();
    // Runs every queued job, closes the connection and joins the thread.
    // The next instance() starts a new worker.
    static void shutdown();

    ~DbWorker() override;

    // Queues `work(connection) -> T` and gives its outcome. `work` runs on
    // the worker: it must touch no user-interface object and hold no
    // Pending or Promise.
    template <class T, class Work>
    static Pending<T> submit(Work work);
    // Queues `slice(connection) -> std::optional<T>`, run again and again
    // until it gives a value (or throws), each time after the jobs queued
    // since its last slice. Same rules as `submit`.
    template <class T, class Slice>
    static Pending<T> submitInSlices(Slice slice);

protected:
    void run() override;

private:
    DbWorker();
    void enqueue(Job job);
    void stopAndJoin();
    // Hops `reply` to the user-interface thread; called on the worker.
    void postReply(std::function<void()> reply);

    template <class T>
    struct Outcome {
        Promise<T> promise;
        std::optional<detail::Stored<T>> value;
        std::exception_ptr error;
        void settle() {
            if (error)
                promise.reject(error);
            else if constexpr (std::is_void_v<T>)
                promise.resolve();
            else
                promise.resolve(std::move(*value));
        }
    };

    QMutex _mutex;
    QWaitCondition _wake;
    std::deque<Job> _jobs;
    bool _stopping = false;
    SqliteConnection _connection;  // touched only by the worker thread
};

template <class T, class Work>
Pending<T> DbWorker::submit(Work work) {
    auto outcome = std::make_shared<Outcome<T>>();
    Pending<T> result = outcome->promise.pending();
    DbWorker& worker = instance();
    worker.enqueue([&worker, outcome, work = std::move(work)](SqliteConnection& connection) mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work(connection);
                outcome->value.emplace();
            } else {
                outcome->value.emplace(work(connection));
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        // The only reference moves into the reply, so the result is released
        // on the user-interface thread, never here.
        worker.postReply([outcome = std::move(outcome)] { outcome->settle(); });
        return true;
    });
    return result;
}

template <class T, class Slice>
Pending<T> DbWorker::submitInSlices(Slice slice) {
    static_assert(!std::is_void_v<T>);
    auto outcome = std::make_shared<Outcome<T>>();
    Pending<T> result = outcome->promise.pending();
    DbWorker& worker = instance();
    worker.enqueue([&worker, outcome, slice = std::move(slice)](SqliteConnection& connection) mutable {
        try {
            std::optional<T> value = slice(connection);
            if (!value) return false;
            outcome->value.emplace(std::move(*value));
        } catch (...) {
            outcome->error = std::current_exception();
        }
        worker.postReply([outcome = std::move(outcome)] { outcome->settle(); });
        return true;
    });
    return result;
}

}  // namespace kalvo::db

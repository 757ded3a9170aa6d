/*
 * Drains a queue of database jobs on one thread and hands their replies back to another. The queue
 * and the stop flag are shared under one mutex, but jobs run with it released, so new ones can be
 * queued meanwhile. A stop lets the queue empty first, unfinished slices included.
 */
#include "core/database/db_worker.h"

#include <QCoreApplication>

namespace kalvo::db {

namespace {
DbWorker*& current() {
    static DbWorker* worker = nullptr;
    return worker;
}

// Joins the worker when the program ends without an explicit shutdown.
struct ExitGuard {
    ~ExitGuard() { DbWorker::shutdown(); }
};
}  // namespace

DbWorker& DbWorker::instance() {
    static ExitGuard guard;
    if (!current()) {
        current() = new DbWorker();
        current()->start();
    }
    return *current();
}

void DbWorker::shutdown() {
    DbWorker* worker = current();
    if (!worker) return;
    current() = nullptr;
    worker->stopAndJoin();
    // Replies not yet delivered are dropped with the worker object.
    delete worker;
}

DbWorker::DbWorker() { setObjectName(QStringLiteral("KalvoDatabase")); }

DbWorker::~DbWorker() { stopAndJoin(); }

void DbWorker::enqueue(Job job) {
    QMutexLocker lock(&_mutex);
    _jobs.push_back(std::move(job));
    _wake.wakeOne();
}

void DbWorker::stopAndJoin() {
    {
        QMutexLocker lock(&_mutex);
        _stopping = true;
        _wake.wakeOne();
    }
    wait();
}

void DbWorker::postReply(std::function<void()> reply) {
    // The worker object belongs to the thread that created it, not to the one it runs, so a queued
    // call on it lands there.
    QMetaObject::invokeMethod(this, std::move(reply), Qt::QueuedConnection);
}

void DbWorker::run() {
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&_mutex);
            while (_jobs.empty() && !_stopping) _wake.wait(&_mutex);
            if (_jobs.empty()) break;  // stopping, and everything queued has run
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        if (job(_connection)) continue;
        QMutexLocker lock(&_mutex);
        // No wake is needed, as the only thread that waits is this one.
        _jobs.push_back(std::move(job));
    }
    _connection.close();
}

}  // namespace kalvo::db

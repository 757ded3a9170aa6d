// ParallelChunks: works on a run of chunks on the threads of a pool every
// run shares, and gives their results back in the order the chunks came.
// One thread adds the chunks; `work` runs on the pool's threads, so it must
// read nothing but its chunk. Only a few chunks wait at a time: an adder
// faster than the pool is held back rather than piling them up. A single
// chunk is worked on the adder's thread, which spares a short run the hop.
#pragma once

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kalvo {

namespace chunk_pool {

// Started at the first run and kept for the program's life: a pool made for
// each run waited several milliseconds for its threads to start, and a
// thread that stays keeps its memory warm for the next run.
inline QThreadPool& threads() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        pool.setExpiryTimeout(-1);
        return true;
    }();
    (void)configured;
    return pool;
}

// True on the pool's own threads: a run started from a chunk's work is
// worked right there, so no pool thread ever waits for another.
inline thread_local bool onPoolThread = false;

// Called on a pool thread before its first chunk. The pool's threads give
// way to the program's other threads: a large table made into records
// while the window opens took the cores from the user-interface thread and
// from the backup start-up waits for.
inline void enterPoolThread() {
    if (onPoolThread) return;
    onPoolThread = true;
#ifdef __linux__
    // A Linux thread has a nice value of its own.
    const int tid = int(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(tid));
    if (errno == 0) ::setpriority(PRIO_PROCESS, id_t(tid), std::min(nice + 5, 19));
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

}  // namespace chunk_pool

template <class In, class Out>
class ParallelChunks {
public:
    using Work = std::function<Out(In&&)>;

    explicit ParallelChunks(Work work)
        : _work(std::make_shared<const Work>(std::move(work))),
          _waitingRoom(std::make_shared<QSemaphore>(2 * std::max(1, QThread::idealThreadCount()))) {}
    ParallelChunks(const ParallelChunks&) = delete;
    ParallelChunks& operator=(const ParallelChunks&) = delete;
    // A run given up half way (a chunk failed) still has chunks under way,
    // and their work may read what the adder holds.
    ~ParallelChunks() {
        for (auto& future : _started) {
            if (future.valid()) future.wait();
        }
    }

    void add(In&& chunk) {
        if (_held) start(std::move(*_held));
        _held.emplace(std::move(chunk));
    }

    // Every chunk's result in the chunks' order; rethrows the first failure.
    std::vector<Out> finish() {
        std::vector<Out> results;
        if (_started.empty()) {
            if (_held) results.push_back((*_work)(std::move(*_held)));
            _held.reset();
            return results;
        }
        if (_held) start(std::move(*_held));
        _held.reset();
        results.reserve(_started.size());
        for (auto& future : _started) results.push_back(future.get());
        _started.clear();
        return results;
    }

private:
    static void run(const Work& work, std::promise<Out>& promise, In&& chunk) {
        try {
            promise.set_value(work(std::move(chunk)));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }

    void start(In&& in) {
        auto promise = std::make_shared<std::promise<Out>>();
        _started.push_back(promise->get_future());
        if (chunk_pool::onPoolThread) {
            run(*_work, *promise, std::move(in));
            return;
        }
        _waitingRoom->acquire();
        // The task holds its own share of the work and the semaphore: the
        // adder may be gone once the last result is set.
        chunk_pool::threads().start(
            [work = _work, room = _waitingRoom, promise, chunk = std::make_shared<In>(std::move(in))] {
                chunk_pool::enterPoolThread();
                run(*work, *promise, std::move(*chunk));
                room->release();
            });
    }

    const std::shared_ptr<const Work> _work;
    const std::shared_ptr<QSemaphore> _waitingRoom;
    std::optional<In> _held;
    std::vector<std::future<Out>> _started;
};

// Lists shorter than this are mapped on the calling thread.
inline constexpr size_t kMapChunk = 2048;

// `map` of every element of `values`, in their order. A long list is mapped
// in chunks on worker threads while the calling thread waits, so `map` must
// read nothing but its element and what stays unchanged meanwhile.
template <class Container, class Map>
auto mapInChunks(const Container& values, Map map) {
    using Out = std::decay_t<decltype(map(*std::begin(values)))>;
    using Range = std::pair<size_t, size_t>;
    const size_t count = size_t(values.size());
    std::vector<Out> mapped;
    if (count <= kMapChunk) {
        mapped.reserve(count);
        for (size_t i = 0; i < count; ++i) mapped.push_back(map(values[i]));
        return mapped;
    }
    // A list of flags packs them in shared words, which two threads may not
    // write at once.
    if constexpr (std::is_default_constructible_v<Out> && std::is_move_assignable_v<Out> &&
                  !std::is_same_v<Out, bool>) {
        // Each chunk fills its own stretch of the one list: a list of each
        // chunk's own, then moved into this one, held the whole list twice.
        mapped.resize(count);
        ParallelChunks<Range, bool> chunks([&values, &map, &mapped](Range range) {
            for (size_t i = range.first; i < range.second; ++i) mapped[i] = map(values[i]);
            return true;
        });
        for (size_t from = 0; from < count; from += kMapChunk) chunks.add({from, std::min(from + kMapChunk, count)});
        chunks.finish();
    } else {
        auto mapRange = [&values, &map](Range range) {
            std::vector<Out> out;
            out.reserve(range.second - range.first);
            for (size_t i = range.first; i < range.second; ++i) out.push_back(map(values[i]));
            return out;
        };
        std::vector<std::vector<Out>> parts;
        {
            ParallelChunks<Range, std::vector<Out>> chunks(mapRange);
            for (size_t from = 0; from < count; from += kMapChunk)
                chunks.add({from, std::min(from + kMapChunk, count)});
            parts = chunks.finish();
        }
        mapped.reserve(count);
        for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(mapped));
    }
    return mapped;
}

}  // namespace kalvo

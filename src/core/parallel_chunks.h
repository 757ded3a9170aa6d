// ParallelChunks: works on a run of chunks on threads of its own and gives
// their results back in the order the chunks came. One thread adds the
// chunks; `work` runs on the pool's threads, so it must read nothing but
// its chunk. Only a few chunks wait at a time: an adder faster than the
// pool is held back rather than piling them up. A single chunk is worked
// on the adder's thread, which spares a short run the thread start.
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
#include <vector>

namespace kalvo {

template <class In, class Out>
class ParallelChunks {
public:
    using Work = std::function<Out(In&&)>;

    explicit ParallelChunks(Work work) : _work(std::move(work)) {
        const int threads = std::max(1, QThread::idealThreadCount());
        _pool.setMaxThreadCount(threads);
        _waitingRoom = std::make_unique<QSemaphore>(2 * threads);
    }
    ParallelChunks(const ParallelChunks&) = delete;
    ParallelChunks& operator=(const ParallelChunks&) = delete;
    // Chunks still being worked on read this object's work and semaphore.
    ~ParallelChunks() { _pool.waitForDone(); }

    void add(In&& chunk) {
        if (_held) start(std::move(*_held));
        _held.emplace(std::move(chunk));
    }

    // Every chunk's result in the chunks' order; rethrows the first failure.
    std::vector<Out> finish() {
        std::vector<Out> results;
        if (_started.empty()) {
            if (_held) results.push_back(_work(std::move(*_held)));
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
    void start(In&& in) {
        _waitingRoom->acquire();
        auto promise = std::make_shared<std::promise<Out>>();
        _started.push_back(promise->get_future());
        auto chunk = std::make_shared<In>(std::move(in));
        _pool.start([this, promise, chunk] {
            try {
                promise->set_value(_work(std::move(*chunk)));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
            _waitingRoom->release();
        });
    }

    const Work _work;
    std::optional<In> _held;
    std::vector<std::future<Out>> _started;
    std::unique_ptr<QSemaphore> _waitingRoom;
    QThreadPool _pool;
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
    auto mapRange = [&values, &map](Range range) {
        std::vector<Out> out;
        out.reserve(range.second - range.first);
        for (size_t i = range.first; i < range.second; ++i) out.push_back(map(values[i]));
        return out;
    };
    const size_t count = size_t(values.size());
    if (count <= kMapChunk) return mapRange({0, count});
    std::vector<std::vector<Out>> parts;
    {
        ParallelChunks<Range, std::vector<Out>> chunks(mapRange);
        for (size_t from = 0; from < count; from += kMapChunk) chunks.add({from, std::min(from + kMapChunk, count)});
        parts = chunks.finish();
    }
    std::vector<Out> mapped;
    mapped.reserve(count);
    for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(mapped));
    return mapped;
}

}  // namespace kalvo

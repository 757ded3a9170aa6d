// Values worked out once and kept by what they were worked out from, for
// measuring and drawing that recur at every layout and paint. The table
// is emptied whole when it holds its limit: the same captions, looks and
// sizes come back at once, while dates and names come and go.
#pragma once

#include <QHash>
#include <utility>

namespace kalvo {

template <typename Key, typename Value>
class KeptValues {
public:
    explicit KeptValues(qsizetype limit) : _limit(limit) {}

    // The value kept under `key`, or none.
    const Value* find(const Key& key) const {
        const auto found = _values.constFind(key);
        return found == _values.constEnd() ? nullptr : &*found;
    }
    // Keeps `value` under `key`; valid until the next value is kept.
    const Value& keep(Key key, Value value) {
        if (_values.size() >= _limit) _values.clear();
        return *_values.insert(std::move(key), std::move(value));
    }
    // The value kept under `key`, made by `make` when none is.
    template <typename Make>
    const Value& get(const Key& key, Make&& make) {
        if (const Value* kept = find(key)) return *kept;
        return keep(key, std::forward<Make>(make)());
    }

private:
    QHash<Key, Value> _values;
    qsizetype _limit;
};

}  // namespace kalvo

/*
 * Sorting works in two phases: each stretch of positions is lowered and sorted by itself, then
 * order() merges the sorted stretches. A stretch takes its titles through add() in position order
 * and is sorted once by done(). Positions are found by division, so stretches must stay in order
 * and each but the last must be full. Ties are settled by position, which makes the order total
 * and lets the merge be cut into independent parts.
 */
#include "common_widgets/data_table/data_table_titles.h"

#include <algorithm>
#include <utility>

#include "core/parallel_chunks.h"

namespace kalvo {

// Appends to `into` without clearing it; a caller that needs the text's length compares the sizes
// before and after, as add() does.
void DataTableTitles::lower(const QString& title, std::vector<char16_t>& into) {
    const char16_t* units = reinterpret_cast<const char16_t*>(title.constData());
    const bool ascii = std::all_of(units, units + title.size(), [](char16_t c) { return c < 0x80; });
    if (ascii) {
        // Each ASCII unit lowers to one unit whatever stands around it.
        for (qsizetype k = 0; k < title.size(); ++k) {
            const char16_t c = units[k];
            into.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
        }
        return;
    }
    // Lowering can change the number of units, so the length is taken from the result and not from
    // `title`.
    const QString lowered = title.toLower();
    const char16_t* l = reinterpret_cast<const char16_t*>(lowered.constData());
    into.insert(into.end(), l, l + lowered.size());
}

// Compares by code unit value, not by the rules of a language.
int DataTableTitles::compare(std::u16string_view a, std::u16string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void DataTableTitles::Stretch::reserve(size_t positions) {
    _sorted.reserve(positions);
    // One more than the positions, for the leading 0 that _starts holds from the beginning.
    _starts.reserve(positions + 1);
    // Names run to about this many units.
    _lowered.reserve(16 * positions);
}

void DataTableTitles::Stretch::add(const QString& title) {
    Entry entry;
    // _starts is one longer than the titles added so far: in the stretch from 2048 the first title
    // finds size 1 and gets position 2048.
    entry.position = int(_from + _starts.size() - 1);
    const size_t start = _lowered.size();
    lower(title, _lowered);
    const size_t n = std::min(_lowered.size() - start, Entry::kUnits);
    // Four units to a word, at shifts 48, 32, 16 and 0: "ab" gives 0x0061006200000000, which is
    // less than "abc". Most comparisons that differ within 12 units then need no look at the text.
    for (size_t k = 0; k < n; ++k) entry.prefix[k / 4] |= quint64(_lowered[start + k]) << (48 - 16 * (k % 4));
    // The end of this text is the start of the next one, so it is recorded after lower() has
    // appended.
    _starts.push_back(quint32(_lowered.size()));
    _sorted.push_back(entry);
}

void DataTableTitles::Stretch::done() {
    auto at = [this](size_t position) { return lowered(position); };
    // No two entries compare equal, since position breaks ties, so a stable sort is not needed.
    std::sort(_sorted.begin(), _sorted.end(), [&at](const Entry& a, const Entry& b) { return before(a, b, at); });
}

DataTableTitles::DataTableTitles(std::vector<Stretch> stretches) : _stretches(std::move(stretches)) {
    for (const Stretch& stretch : _stretches) _size += stretch._starts.size() - 1;
}

std::vector<DataTableTitles::Stretch> DataTableTitles::stretchesOf(size_t count) {
    std::vector<Stretch> stretches;
    // The `from == 0` case gives an empty list one empty stretch, which of() relies on when it
    // takes the front. A count of 5000 gives stretches from 0, 2048 and 4096, the last with room
    // for 904.
    for (size_t from = 0; from < count || from == 0; from += kStretch) {
        stretches.emplace_back(from);
        stretches.back().reserve(std::min(from + kStretch, count) - from);
    }
    return stretches;
}

DataTableTitles DataTableTitles::of(const std::vector<DataTableItem>& items) {
    std::vector<Stretch> stretches = stretchesOf(items.size());
    auto read = [&items](Stretch&& stretch) {
        const size_t to = std::min(stretch._from + kStretch, items.size());
        for (size_t i = stretch._from; i < to; ++i) stretch.add(items[i].title);
        stretch.done();
        return std::move(stretch);
    };
    // A list of up to 2048 items is read right here, without the pool.
    if (stretches.size() == 1) return DataTableTitles({read(std::move(stretches.front()))});
    ParallelChunks<Stretch, Stretch> chunks(read);
    for (Stretch& stretch : stretches) chunks.add(std::move(stretch));
    return DataTableTitles(chunks.finish());
}

std::u16string_view DataTableTitles::lowered(size_t position) const {
    return _stretches[position / kStretch].lowered(position);
}

std::vector<int> DataTableTitles::order(int sign) const {
    std::vector<int> order;
    order.reserve(_size);
    if (sign == 0) {
        for (size_t i = 0; i < _size; ++i) order.push_back(int(i));
        return order;
    }
    using Entry = Stretch::Entry;
    auto at = [this](size_t position) { return lowered(position); };
    auto before = [&at](const Entry& a, const Entry& b) { return Stretch::before(a, b, at); };
    // The sorted stretches merged in parts, on several threads: entries
    // sampled from every stretch mark where the parts end, so all of a
    // part goes before the next part; each part is the merge of its share
    // of every stretch, the next entry of each in a heap.
    using Span = std::pair<const Entry*, const Entry*>;
    std::vector<Entry> ends;
    constexpr size_t kSampleEvery = 256;
    for (const Stretch& stretch : _stretches)
        for (size_t i = kSampleEvery / 2; i < stretch._sorted.size(); i += kSampleEvery)
            ends.push_back(stretch._sorted[i]);
    std::sort(ends.begin(), ends.end(), before);
    // For 5000 titles the stretches give 8, 8 and 4 samples, so there are 3 parts, cut at samples
    // 6 and 13 of 20. A list too short for samples gets one part.
    const size_t parts = std::min<size_t>(_stretches.size(), ends.size() + 1);
    std::vector<Entry> cuts;
    for (size_t p = 1; p < parts; ++p) cuts.push_back(ends[p * ends.size() / parts]);
    // Per part, its share of each stretch, and where it starts in the order.
    std::vector<std::vector<Span>> shares(parts);
    std::vector<size_t> starts(parts + 1, 0);
    for (const Stretch& stretch : _stretches) {
        const Entry* from = stretch._sorted.data();
        const Entry* end = from + stretch._sorted.size();
        for (size_t p = 0; p < parts; ++p) {
            // An entry equal to the cut goes to the next part. The search resumes at `from`, so
            // the shares of a stretch are adjacent and cover it without overlap.
            const Entry* to = p + 1 < parts ? std::lower_bound(from, end, cuts[p], before) : end;
            if (to != from) shares[p].emplace_back(from, to);
            starts[p + 1] += size_t(to - from);
            from = to;
        }
    }
    // Until here starts[p + 1] holds the size of part p; the running sum turns sizes 10, 20, 30
    // into starts 0, 10, 30, 60.
    for (size_t p = 0; p < parts; ++p) starts[p + 1] += starts[p];
    // Sized before the merge so that the parts can write to their own ranges at once without the
    // vector moving.
    order.resize(_size);
    auto mergePart = [&shares, &starts, &order, &before](size_t&& p) {
        std::vector<Span>& heads = shares[p];
        // Standard heaps keep the largest on top, so the comparison is turned round to bring up
        // the earliest entry.
        auto later = [&before](const Span& a, const Span& b) { return before(*b.first, *a.first); };
        std::make_heap(heads.begin(), heads.end(), later);
        int* at = order.data() + starts[p];
        while (!heads.empty()) {
            std::pop_heap(heads.begin(), heads.end(), later);
            Span& next = heads.back();
            *at++ = next.first->position;
            if (++next.first == next.second)
                heads.pop_back();
            else
                std::push_heap(heads.begin(), heads.end(), later);
        }
        return true;
    };
    if (parts <= 1) {
        if (parts == 1) mergePart(0);
    } else {
        ParallelChunks<size_t, bool> merging(mergePart);
        for (size_t p = 0; p < parts; ++p) merging.add(size_t(p));
        merging.finish();
    }
    if (sign >= 0) return order;
    // Descending titles, equal ones still by place.
    std::reverse(order.begin(), order.end());
    // Reversing everything also reversed equal titles, so each run of them is turned back: "a" at
    // 2 and "b" at 0 and 1 go from 2, 0, 1 to 1, 0, 2 and then 0, 1, 2.
    for (auto begin = order.begin(); begin != order.end();) {
        const std::u16string_view title = lowered(size_t(*begin));
        auto end = std::find_if(begin + 1, order.end(), [&](int p) { return lowered(size_t(p)) != title; });
        std::reverse(begin, end);
        begin = end;
    }
    return order;
}

}  // namespace kalvo

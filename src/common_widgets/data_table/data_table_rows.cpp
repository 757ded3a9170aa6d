/*
 * Reads records into a table's items, titles and label-key lists, split into stretches that can
 * run in parallel. Each stretch fills its own range of the shared item list and keeps its own keys
 * and titles, which are joined at the end. DataTableHeadKeys stores each distinct key list once
 * and one index per record, so records with the same keys share a list.
 */
#include <algorithm>
#include <utility>

#include "common_widgets/data_table/data_table_item.h"
#include "common_widgets/data_table/data_table_titles.h"
#include "core/parallel_chunks.h"

namespace kalvo {

namespace {

// Lists of keys looked for one by one, before they are hashed: a list of
// records of one kind holds a few.
constexpr size_t kListsLookedThrough = 32;

}  // namespace

void DataTableHeadKeys::reserve(size_t heads) {
    _at.reserve(heads);
    _lists.reserve(kListsLookedThrough);
}

// Gives the index of a key list in _lists and adds the list if it is new. Indexes already given
// out stay valid, as lists are added at the end and not removed here.
quint32 DataTableHeadKeys::placeOf(const QStringList& keys) {
    if (_lists.size() <= kListsLookedThrough) {
        const auto found = std::find(_lists.begin(), _lists.end(), keys);
        if (found != _lists.end()) return quint32(found - _lists.begin());
    } else {
        const auto found = _places.constFind(keys);
        if (found != _places.cend()) return found.value();
    }
    const quint32 place = quint32(_lists.size());
    _lists.push_back(keys);
    // The 33rd list switches the lookup to the hash, so all 33 go in at once; from then on each
    // new list is added by itself. Leaving one out would store it twice.
    if (_lists.size() == kListsLookedThrough + 1) {
        for (quint32 i = 0; i < _lists.size(); ++i) _places.insert(_lists[i], i);
    } else if (_lists.size() > kListsLookedThrough) {
        _places.insert(keys, place);
    }
    return place;
}

void DataTableHeadKeys::push_back(const QStringList& keys) {
    // Records of one kind mostly follow one with the same keys.
    if (!_at.empty() && _lists[_at.back()] == keys) {
        _at.push_back(_at.back());
        return;
    }
    _at.push_back(placeOf(keys));
}

void DataTableHeadKeys::append(const DataTableHeadKeys& other) {
    // Translates the other's indexes, looking up each distinct list once. With lists A, B here and
    // B, C there, places is 1, 2, and the other's records 0, 1, 0 are added as 1, 2, 1.
    std::vector<quint32> places;
    places.reserve(other._lists.size());
    for (const QStringList& keys : other._lists) places.push_back(placeOf(keys));
    _at.reserve(_at.size() + other._at.size());
    for (quint32 at : other._at) _at.push_back(places[at]);
}

DataTableRows readDataTableRows(size_t count, bool heads, const DataTableRowRead& read) {
    // What a stretch of records gives besides its items, which go straight
    // into their places in the one list.
    struct Stretch {
        DataTableHeadKeys keys;
        DataTableTitles::Stretch titles;
    };
    DataTableRows rows;
    // Sized before any stretch runs and not resized after; the stretches write to separate index
    // ranges. With several stretches, read is called from several threads and must allow that.
    rows.items.resize(count);
    // Each stretch's room is made here, before the pool's threads fill it.
    std::vector<Stretch> stretches;
    for (DataTableTitles::Stretch& titles : DataTableTitles::stretchesOf(count)) {
        const size_t from = titles.from();
        stretches.push_back({{}, std::move(titles)});
        if (heads) stretches.back().keys.reserve(std::min(from + DataTableTitles::kStretch, count) - from);
    }
    auto readStretch = [&rows, heads, &read, count](Stretch&& stretch) {
        const size_t from = stretch.titles.from();
        // The last stretch may be short: with stretches of s and 2s + 5 records, the one from 2s
        // ends at 2s + 5.
        const size_t to = std::min(from + DataTableTitles::kStretch, count);
        QStringList keys;
        for (size_t i = from; i < to; ++i) {
            DataTableItem& item = rows.items[i];
            // One list serves the whole stretch, so it is emptied before each record; read gets it
            // even when heads is false and the keys are dropped.
            keys.clear();
            read(i, item, keys);
            if (heads) stretch.keys.push_back(keys);
            stretch.titles.add(item.title);
        }
        stretch.titles.done();
        return std::move(stretch);
    };
    if (stretches.size() == 1) {
        // A single stretch runs on the calling thread. The lambda returns a new Stretch, so this
        // is no move onto itself.
        stretches.front() = readStretch(std::move(stretches.front()));
    } else {
        ParallelChunks<Stretch, Stretch> chunks(readStretch);
        for (Stretch& stretch : stretches) chunks.add(std::move(stretch));
        stretches = chunks.finish();
    }
    std::vector<DataTableTitles::Stretch> titles;
    titles.reserve(stretches.size());
    if (heads) rows.labelKeys.reserve(count);
    for (Stretch& stretch : stretches) {
        // Keys line up with items by position, so the stretches have to be joined in record order.
        if (heads) rows.labelKeys.append(stretch.keys);
        titles.push_back(std::move(stretch.titles));
    }
    rows.titles = std::make_shared<const DataTableTitles>(std::move(titles));
    return rows;
}

}  // namespace kalvo

#include "common_widgets/data_table/data_table_state.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "common_widgets/data_table/data_table_search.h"
#include "core/parallel_chunks.h"
#include "utils/merge_sort.h"

namespace kalvo {

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

// The merge sort of the whole list, its first passes done on several
// threads: runs of a power-of-two length are sorted apart, then merged by
// the later passes, so the order is exactly that of one merge sort,
// whatever the comparison answers. `compare` is called from several threads
// at once and must only read.
// Runs this long leave the calling thread a few passes over a long list.
constexpr size_t kSortRun = 4 * kMapChunk;

template <class T, class Compare>
void mergeSortInRuns(std::vector<T>& order, Compare compare) {
    static_assert((kSortRun & (kSortRun - 1)) == 0, "runs must end where a merge pass would");
    if (order.size() <= kSortRun) {
        mergeSort(order, compare);
        return;
    }
    using Run = std::vector<T>;
    ParallelChunks<Run, Run> sorting([&compare](Run&& run) {
        mergeSort(run, compare);
        return std::move(run);
    });
    for (size_t from = 0; from < order.size(); from += kSortRun) {
        const size_t to = std::min(from + kSortRun, order.size());
        sorting.add(Run(order.begin() + qsizetype(from), order.begin() + qsizetype(to)));
    }
    auto at = order.begin();
    for (const Run& run : sorting.finish()) at = std::copy(run.begin(), run.end(), at);
    mergeSort(order, compare, kSortRun);
}

// The lowered title at `position` the order was made from.
std::u16string_view loweredAt(const QHash<int, std::u16string>& renamed, const DataTableTitles& titles, int position) {
    const auto found = renamed.constFind(position);
    return found != renamed.cend() ? std::u16string_view(*found) : titles.lowered(size_t(position));
}

}  // namespace

const QList<qint64>& DataTableState::pageSizes() {
    static const QList<qint64> sizes{10, 20, 50, 100, 200, 500};
    return sizes;
}

DataTableState::DataTableState(qint64 initialSortDirection)
    : _sortDirection(initialSortDirection), _initialSortDirection(initialSortDirection) {}

void DataTableState::setItems(std::vector<DataTableItem> items) {
    if (replaceInPlace(items)) return;
    _items = std::move(items);
    _whole.clear();
    _make = {};
    _labelKeys = {};
    _titles.reset();
    ++_itemsVersion;
}

void DataTableState::setRows(DataTableRows rows) {
    if (!rows.make) {
        if (replaceInPlace(rows.items)) return;
        setItems(std::move(rows.items));
        _titles = std::move(rows.titles);
        return;
    }
    _items = std::move(rows.items);
    _whole.assign(_items.size(), 0);
    _make = std::move(rows.make);
    _labelKeys = std::move(rows.labelKeys);
    _titles = std::move(rows.titles);
    ++_itemsVersion;
}

bool DataTableState::replaceInPlace(std::vector<DataTableItem>& items) {
    // Heads held cannot tell which records differ.
    if (items.size() != _items.size() || _items.empty() || !_whole.empty()) return false;
    std::vector<int> replaced;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].id != _items[i].id) return false;
        if (!(items[i] == _items[i])) replaced.push_back(int(i));
    }
    std::vector<std::pair<int, DataTableItem>> taken;
    taken.reserve(replaced.size());
    for (int i : replaced) taken.emplace_back(i, std::move(items[size_t(i)]));
    takeReplaced(taken);
    return true;
}

bool DataTableState::replaceItems(std::vector<DataTableItem> items) {
    if (items.empty()) return true;
    QHash<QString, size_t> given;
    given.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i) given.insert(items[i].id, i);
    if (size_t(given.size()) != items.size()) return false;
    std::vector<std::pair<int, DataTableItem>> taken;
    taken.reserve(items.size());
    for (size_t i = 0; i < _items.size() && !given.isEmpty(); ++i) {
        const auto at = given.constFind(_items[i].id);
        if (at == given.cend()) continue;
        DataTableItem& now = items[at.value()];
        if (!(now == _items[i])) taken.emplace_back(int(i), std::move(now));
        given.erase(at);
    }
    if (!given.isEmpty()) return false;
    std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    takeReplaced(taken);
    return true;
}

void DataTableState::takeReplaced(std::vector<std::pair<int, DataTableItem>>& taken) {
    if (taken.empty()) return;
    std::vector<int> replaced;
    replaced.reserve(taken.size());
    // New label keys, or keys gone, are looked for again over all records.
    auto keysOf = [](const DataTableItem& item) {
        QStringList keys;
        keys.reserve(item.labels.size());
        for (const DataTableLabel& label : item.labels) keys.push_back(label.key);
        return keys;
    };
    bool sameKeys = true;
    for (auto& [i, now] : taken) {
        DataTableItem& held = _items[size_t(i)];
        // A head's keys were never read from an item that stays the same.
        sameKeys = sameKeys && isWhole(size_t(i)) && keysOf(now) == keysOf(held);
        if (now.title != held.title) _titles.reset();
        held = std::move(now);
        if (!_whole.empty()) _whole[size_t(i)] = 1;
        replaced.push_back(i);
    }
    if (!sameKeys) _labelVersion = ~0ull;
    // What was derived from the records, for the replaced ones only.
    if (_searchTextsVersion == _itemsVersion)
        for (int i : replaced) _searchTexts[size_t(i)] = dataTableSearch::searchableText(_items[size_t(i)]);
    if (_matchVersion == _itemsVersion) {
        const QStringList words = dataTableSearch::words(_matchTerm);
        const bool everything = std::all_of(words.begin(), words.end(), [](const QString& w) { return w.isEmpty(); });
        if (!everything && _searchTextsVersion != _itemsVersion) {
            _matchVersion = ~0ull;
        } else {
            for (int i : replaced) {
                const char match = everything || dataTableSearch::matches(_searchTexts[size_t(i)], words) ? 1 : 0;
                _matchCount += match - _matches[size_t(i)];
                _matches[size_t(i)] = match;
            }
        }
    }
    for (SortedOrder* sorted : {&_sorted, &_sortedBefore}) {
        if (sorted->version == _itemsVersion)
            sorted->replaced.insert(sorted->replaced.end(), replaced.begin(), replaced.end());
    }
}

const DataTableItem* DataTableState::item(const QString& id) const {
    for (size_t i = 0; i < _items.size(); ++i) {
        if (_items[i].id == id) return &whole(i);
    }
    return nullptr;
}

const DataTableItem& DataTableState::whole(size_t position) const {
    if (!isWhole(position)) {
        DataTableItem made = _make(_items[position]);
        // A record renamed since its head was read sorts anew by its name.
        if (made.title != _items[position].title) _titles.reset();
        _items[position] = std::move(made);
        _whole[position] = 1;
    }
    return _items[position];
}

const std::vector<DataTableItem>& DataTableState::items() const {
    if (_whole.empty()) return _items;
    std::vector<int> heads;
    for (size_t i = 0; i < _items.size(); ++i)
        if (!_whole[i]) heads.push_back(int(i));
    std::vector<DataTableItem> made = mapInChunks(heads, [this](int i) { return _make(_items[size_t(i)]); });
    for (size_t k = 0; k < heads.size(); ++k) _items[size_t(heads[k])] = std::move(made[k]);
    _whole.clear();
    return _items;
}

template <class Map>
auto DataTableState::mapWhole(Map map) const {
    return mapInChunks(_items, [this, &map](const DataTableItem& item) {
        if (isWhole(size_t(&item - _items.data()))) return map(item);
        return map(_make(item));
    });
}

void DataTableState::changed() {
    if (_onChanged) _onChanged();
}

void DataTableState::ensureSearchTexts() const {
    // Made at the first search, not with every new list: a list that is
    // only looked at never needs them.
    if (_searchTextsVersion == _itemsVersion) return;
    _searchTexts = mapWhole([](const DataTableItem& item) { return dataTableSearch::searchableText(item); });
    _searchTextsVersion = _itemsVersion;
}

void DataTableState::ensureMatches() const {
    if (_matchVersion == _itemsVersion && _matchTerm == _searchTerm) return;
    const QStringList words = dataTableSearch::words(_searchTerm);
    bool everything = true;
    for (const auto& w : words) everything = everything && w.isEmpty();
    _matches.assign(_items.size(), everything ? 1 : 0);
    _matchCount = everything ? static_cast<qsizetype>(_items.size()) : 0;
    if (!everything) {
        ensureSearchTexts();
        for (size_t i = 0; i < _items.size(); ++i) {
            if (dataTableSearch::matches(_searchTexts[i], words)) {
                _matches[i] = 1;
                ++_matchCount;
            }
        }
    }
    _matchVersion = _itemsVersion;
    _matchTerm = _searchTerm;
}

QList<const DataTableItem*> DataTableState::filteredItems() const {
    ensureMatches();
    QList<const DataTableItem*> out;
    out.reserve(_matchCount);
    for (size_t i = 0; i < _items.size(); ++i) {
        if (_matches[i]) out.push_back(&whole(i));
    }
    return out;
}

qsizetype DataTableState::filteredCount() const {
    ensureMatches();
    return _matchCount;
}

const QStringList& DataTableState::labels() {
    if (!_labelCache || _labelVersion != _itemsVersion) {
        // The key sorted by, to find it again among the new keys.
        std::optional<QString> sortedBy;
        if (_labelCache && _sortBy >= 0) {
            qsizetype sortable = 0;
            for (const auto& key : *_labelCache) {
                if (key.contains(kZeroWidthSpace)) continue;
                if (sortable++ == _sortBy) sortedBy = key;
            }
        }
        // The keys of each stretch of records, gathered on several threads
        // for a long list; each key once, then sorted.
        using Stretch = std::pair<size_t, size_t>;
        auto keysOf = [this](Stretch stretch) {
            QStringList keys;
            QSet<QString> seen;
            // Records of one kind mostly give their keys in the same order,
            // so a key equal to the one at its place in the previous record
            // is known already, without a look-up.
            const DataTableLabels* previousLabels = nullptr;
            QStringList previousKeys;  // of a head
            std::vector<char> listsTaken(_labelKeys.lists().size(), 0);
            auto take = [&](qsizetype i, const QString& key) {
                if (previousLabels ? i < previousLabels->size() && previousLabels->at(i).key == key
                                   : i < previousKeys.size() && previousKeys.at(i) == key)
                    return;
                if (!seen.contains(key)) {
                    seen.insert(key);
                    keys.push_back(key);
                }
            };
            for (size_t r = stretch.first; r < stretch.second; ++r) {
                if (isWhole(r)) {
                    const DataTableLabels& labels = _items[r].labels;
                    for (qsizetype i = 0; i < labels.size(); ++i) take(i, labels.at(i).key);
                    previousLabels = &labels;
                    continue;
                }
                QStringList present;
                if (!_labelKeys.empty()) {
                    // Heads of one list of keys give them once.
                    const quint32 list = _labelKeys.listOf(r);
                    if (listsTaken[list]) continue;
                    listsTaken[list] = 1;
                    present = _labelKeys.lists()[list];
                } else {
                    for (const DataTableLabel& label : _make(_items[r]).labels) present.push_back(label.key);
                }
                for (qsizetype i = 0; i < present.size(); ++i) take(i, present.at(i));
                previousLabels = nullptr;
                previousKeys = std::move(present);
            }
            return keys;
        };
        std::vector<QStringList> gathered;
        // Heads that tell their lists of keys cost a look each: no need
        // for the pool's threads.
        if (_items.size() <= kSortRun || !_labelKeys.empty()) {
            gathered.push_back(keysOf({0, _items.size()}));
        } else {
            ParallelChunks<Stretch, QStringList> chunks(keysOf);
            for (size_t from = 0; from < _items.size(); from += kSortRun)
                chunks.add({from, std::min(from + kSortRun, _items.size())});
            gathered = chunks.finish();
        }
        QStringList keys;
        QSet<QString> seen;
        for (const QStringList& found : gathered) {
            for (const QString& key : found) {
                if (seen.contains(key)) continue;
                seen.insert(key);
                keys.push_back(key);
            }
        }
        mergeSort(keys, [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); });
        _labelCache = std::move(keys);
        _labelVersion = _itemsVersion;
        if (sortedBy) {
            // Gone: back to the title sort.
            _sortBy = kSortByTitle;
            qsizetype sortable = 0;
            for (const auto& key : *_labelCache) {
                if (key.contains(kZeroWidthSpace)) continue;
                if (key == *sortedBy) {
                    _sortBy = sortable;
                    break;
                }
                ++sortable;
            }
        }
    }
    return *_labelCache;
}

QStringList DataTableState::nonNullLabels() {
    QStringList out;
    for (const auto& key : labels()) {
        if (!key.contains(kZeroWidthSpace)) out.push_back(key);
    }
    return out;
}

std::optional<QString> DataTableState::sortLabelKey() {
    // Read first: new records may move the position sorted by.
    const QStringList sortable = nonNullLabels();
    if (_sortBy < 0) return std::nullopt;
    // Positions come from the sortable keys; a position outside them (not
    // offered by the view) falls back to the title sort.
    if (_sortBy >= sortable.size()) return std::nullopt;
    return sortable.at(static_cast<qsizetype>(_sortBy));
}

QString DataTableState::sortText(size_t position, const QString& key) const {
    return whole(position).label(key).value_or(QString());
}

void DataTableState::sortWhole(SortedOrder& sorted, const std::optional<QString>& key, qint64 direction) {
    if (!key) {
        sorted.texts.clear();
        sorted.keys.clear();
        sorted.titles.reset();
    } else {
        sorted.titles.reset();
        sorted.renamed.clear();
        sorted.texts = mapWhole([&key](const DataTableItem& item) { return item.label(*key).value_or(QString()); });
        sorted.keys = mapInChunks(sorted.texts, [](const QString& text) { return DataTableSortKey(text); });
    }
    sorted.version = _itemsVersion;
    sorted.key = key;
    sorted.direction = direction;
    sorted.replaced.clear();
    sortPositions(sorted);
}

void DataTableState::sortPositions(SortedOrder& sorted) {
    const int sign = sorted.direction < 0 ? -1 : (sorted.direction > 0 ? 1 : 0);
    if (!sorted.key) {
        // Titles compare as a consistent order, so every stable sort gives
        // the one order: by the lowered title, then by place. The titles
        // read with the list are sorted already, stretch by stretch;
        // records renamed since have them read again.
        if (!sorted.titles || !sorted.renamed.isEmpty()) {
            if (!_titles) _titles = std::make_shared<const DataTableTitles>(DataTableTitles::of(_items));
            sorted.titles = _titles;
            sorted.renamed.clear();
        }
        sorted.order = sorted.titles->order(sign);
        sorted.consistent = true;
        return;
    }
    sorted.order.resize(sorted.texts.size());
    for (size_t i = 0; i < sorted.order.size(); ++i) sorted.order[i] = static_cast<int>(i);
    mergeSortInRuns(sorted.order, [&keys = sorted.keys, sign](int a, int b) {
        return sign * keys[size_t(a)].compare(keys[size_t(b)]);
    });
    sorted.consistent = DataTableSortKey::consistent(sorted.keys);
}

void DataTableState::placeReplaced(SortedOrder& sorted) {
    if (sorted.replaced.empty()) return;
    std::vector<int> replaced = std::exchange(sorted.replaced, {});
    std::sort(replaced.begin(), replaced.end());
    replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
    std::vector<int> moved;
    std::vector<char16_t> lowered;
    for (int i : replaced) {
        if (!sorted.key) {
            lowered.clear();
            DataTableTitles::lower(_items[size_t(i)].title, lowered);
            const std::u16string_view now(lowered.data(), lowered.size());
            if (now == loweredAt(sorted.renamed, *sorted.titles, i)) continue;
            sorted.renamed.insert(i, std::u16string(now));
            moved.push_back(i);
            continue;
        }
        QString text = sortText(size_t(i), *sorted.key);
        if (text == sorted.texts[size_t(i)]) continue;
        sorted.keys[size_t(i)] = DataTableSortKey(text);
        sorted.texts[size_t(i)] = std::move(text);
        moved.push_back(i);
    }
    if (moved.empty()) return;
    // A stable sort puts records by what they sort by and then by place.
    // Where that comparison is a consistent order (titles always; label
    // values of one kind) the moved records, taken out, sorted apart and
    // merged back, land exactly where a whole sort puts them. Label values
    // of several kinds need not compare consistently: they sort whole, as
    // does a list where many records moved.
    // The order kept must itself be that consistent order.
    constexpr size_t kMovedShare = 8;
    const bool consistent = sorted.consistent && (!sorted.key || DataTableSortKey::consistent(sorted.keys));
    if (!consistent || moved.size() > _items.size() / kMovedShare) {
        sortPositions(sorted);
        return;
    }
    const int sign = sorted.direction < 0 ? -1 : (sorted.direction > 0 ? 1 : 0);
    auto before = [&sorted, sign](int a, int b) {
        const int c = sorted.key ? sorted.keys[size_t(a)].compare(sorted.keys[size_t(b)])
                                 : DataTableTitles::compare(loweredAt(sorted.renamed, *sorted.titles, a),
                                                            loweredAt(sorted.renamed, *sorted.titles, b));
        return c != 0 ? sign * c < 0 : a < b;
    };
    std::vector<char> isMoved(_items.size(), 0);
    for (int m : moved) isMoved[size_t(m)] = 1;
    std::erase_if(sorted.order, [&isMoved](int i) { return isMoved[size_t(i)] != 0; });
    std::sort(moved.begin(), moved.end(), before);
    // Each moved record goes where the merge would put it: after those
    // that go before it, found by halving (a few records in a long list).
    std::vector<int> merged;
    merged.reserve(_items.size());
    auto from = sorted.order.begin();
    for (int m : moved) {
        const auto at = std::lower_bound(from, sorted.order.end(), m, before);
        merged.insert(merged.end(), from, at);
        merged.push_back(m);
        from = at;
    }
    merged.insert(merged.end(), from, sorted.order.end());
    sorted.order = std::move(merged);
}

void DataTableState::ensureOrder() {
    const std::optional<QString> key = sortLabelKey();
    if (!_sorted.isFor(_itemsVersion, key, _sortDirection)) {
        std::swap(_sorted, _sortedBefore);
        if (!_sorted.isFor(_itemsVersion, key, _sortDirection)) sortWhole(_sorted, key, _sortDirection);
    }
    placeReplaced(_sorted);
}

QList<const DataTableItem*> DataTableState::sortedItems() {
    ensureMatches();
    ensureOrder();
    const qint64 count = _matchCount;
    const qint64 start = _page * _perPage;
    qint64 from = 0;
    qint64 to = 0;
    if (start < count) {
        from = start;
        to = std::min(start + _perPage, count);
    } else {
        from = std::max<qint64>(count - _perPage, 0);
        to = count;
    }
    QList<const DataTableItem*> rows;
    rows.reserve(to - from);
    qint64 position = 0;
    for (int index : _sorted.order) {
        if (position >= to) break;
        if (!_matches[size_t(index)]) continue;
        if (position >= from) rows.push_back(&whole(size_t(index)));
        ++position;
    }
    return rows;
}

qint64 DataTableState::pageCount() const {
    if (_perPage <= 0) return 0;
    return static_cast<qint64>(std::ceil(static_cast<double>(filteredCount()) / static_cast<double>(_perPage)));
}

void DataTableState::setSearchTerm(const QString& text) {
    _searchTerm = text;
    changed();
}

void DataTableState::itemSelectToggle(const QString& id, std::optional<bool> checked) {
    if (checked.value_or(false)) {
        if (!_selectedSet.contains(id)) {
            _selectedSet.insert(id);
            _selectedIds.push_back(id);
        }
    } else if (_selectedSet.remove(id)) {
        _selectedIds.removeOne(id);
    }
    changed();
}

void DataTableState::setSortBy(std::optional<qint64> index) {
    _sortBy = index.value_or(kSortByTitle);
    changed();
}

void DataTableState::toggleSortDirection() {
    _sortDirection = -_sortDirection;
    changed();
}

void DataTableState::nextPage() {
    if ((_page + 1) * _perPage < filteredCount()) ++_page;
    changed();
}

void DataTableState::prevPage() {
    if (_page > 0) --_page;
    changed();
}

void DataTableState::choosePageSize(std::optional<qint64> size) {
    // Only a positive size; anything else would leave no page to show.
    if (size && *size > 0) {
        _perPage = *size;
        _page = 0;
    }
    changed();
}

void DataTableState::startAgain() {
    _selectedIds.clear();
    _selectedSet.clear();
    _sortBy = kSortByTitle;
    _sortDirection = _initialSortDirection;
    _page = 0;
    _perPage = kInitialPerPage;
    _searchTerm.clear();
    changed();
}

}  // namespace kalvo

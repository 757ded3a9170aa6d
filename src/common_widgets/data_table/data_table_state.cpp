#include "common_widgets/data_table/data_table_state.h"

#include <QSet>
#include <cmath>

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
template <class Compare>
void mergeSortInRuns(std::vector<int>& order, Compare compare) {
    static_assert((kMapChunk & (kMapChunk - 1)) == 0, "runs must end where a merge pass would");
    if (order.size() <= kMapChunk) {
        mergeSort(order, compare);
        return;
    }
    using Run = std::vector<int>;
    ParallelChunks<Run, Run> sorting([&compare](Run&& run) {
        mergeSort(run, compare);
        return std::move(run);
    });
    for (size_t from = 0; from < order.size(); from += kMapChunk) {
        const size_t to = std::min(from + kMapChunk, order.size());
        sorting.add(Run(order.begin() + qsizetype(from), order.begin() + qsizetype(to)));
    }
    auto at = order.begin();
    for (const Run& run : sorting.finish()) at = std::copy(run.begin(), run.end(), at);
    mergeSort(order, compare, kMapChunk);
}

}  // namespace

const QList<qint64>& DataTableState::pageSizes() {
    static const QList<qint64> sizes{10, 20, 50, 100, 200, 500};
    return sizes;
}

DataTableState::DataTableState(qint64 initialSortDirection)
    : _sortDirection(initialSortDirection), _initialSortDirection(initialSortDirection) {}

void DataTableState::setItems(std::vector<DataTableItem> items) {
    _items = std::move(items);
    ++_itemsVersion;
}

const DataTableItem* DataTableState::item(const QString& id) const {
    for (const auto& i : _items) {
        if (i.id == id) return &i;
    }
    return nullptr;
}

void DataTableState::changed() {
    if (_onChanged) _onChanged();
}

void DataTableState::ensurePrepared() const {
    if (_preparedVersion == _itemsVersion) return;
    // Each a new text: on several threads for a long list.
    _lowerTitles = mapInChunks(_items, [](const DataTableItem& item) { return item.title.toLower(); });
    _preparedVersion = _itemsVersion;
}

void DataTableState::ensureSearchTexts() const {
    // Made at the first search, not with every new list: a list that is
    // only looked at never needs them.
    if (_searchTextsVersion == _itemsVersion) return;
    _searchTexts = mapInChunks(_items, [](const DataTableItem& item) { return dataTableSearch::searchableText(item); });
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
        if (_matches[i]) out.push_back(&_items[i]);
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
        QStringList keys;
        QSet<QString> seen;
        // Records of one kind mostly give their keys in the same order, so
        // a key equal to the one at its place in the previous record is
        // known already, without a look-up.
        const DataTableLabels* previous = nullptr;
        for (const auto& item : _items) {
            for (qsizetype i = 0; i < item.labels.size(); ++i) {
                const QString& key = item.labels.at(i).key;
                if (previous && i < previous->size() && previous->at(i).key == key) continue;
                if (!seen.contains(key)) {
                    seen.insert(key);
                    keys.push_back(key);
                }
            }
            previous = &item.labels;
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

void DataTableState::ensureOrder() {
    const std::optional<QString> key = sortLabelKey();
    if (_orderVersion == _itemsVersion && _orderKey == key && _orderDirection == _sortDirection) return;
    ensurePrepared();
    const int direction = _sortDirection < 0 ? -1 : (_sortDirection > 0 ? 1 : 0);
    std::vector<QString> texts;
    if (!key) {
        texts = _lowerTitles;
    } else {
        texts = mapInChunks(_items, [&key](const DataTableItem& item) { return item.label(*key).value_or(QString()); });
    }
    // The same records in the same places, sorted the same way: only the
    // records whose text changed can move.
    bool samePlaces = _orderKey == key && _orderDirection == _sortDirection && _orderIds.size() == _items.size() &&
                      _order.size() == _items.size();
    std::vector<int> moved;
    for (size_t i = 0; samePlaces && i < _items.size(); ++i) {
        if (_orderIds[i] != _items[i].id)
            samePlaces = false;
        else if (_orderTexts[i] != texts[i])
            moved.push_back(int(i));
    }
    // Titles compare as a consistent order, so a stable sort puts them by
    // text and then by place: each moved record goes back where that order
    // puts it, as a whole sort would. Label keys mix numbers and texts and
    // may not compare consistently; they sort whole once any has changed.
    constexpr size_t kMovedShare = 16;
    const bool keep = samePlaces && moved.empty();
    const bool reinsert = samePlaces && !key && !moved.empty() && moved.size() <= _items.size() / kMovedShare;
    if (reinsert) {
        std::vector<char> isMoved(_items.size(), 0);
        for (int m : moved) isMoved[size_t(m)] = 1;
        std::erase_if(_order, [&isMoved](int i) { return isMoved[size_t(i)] != 0; });
        auto before = [&texts, direction](int a, int b) {
            const int c = direction * QString::compare(texts[size_t(a)], texts[size_t(b)], Qt::CaseSensitive);
            return c != 0 ? c < 0 : a < b;
        };
        for (int m : moved) _order.insert(std::lower_bound(_order.begin(), _order.end(), m, before), m);
    } else if (!keep) {
        _order.resize(_items.size());
        for (size_t i = 0; i < _order.size(); ++i) _order[i] = static_cast<int>(i);
        if (!key) {
            mergeSortInRuns(_order, [&texts, direction](int a, int b) {
                return direction * QString::compare(texts[size_t(a)], texts[size_t(b)], Qt::CaseSensitive);
            });
        } else {
            std::vector<DataTableSortKey> keys = mapInChunks(texts, [](const QString& text) { return DataTableSortKey(text); });
            mergeSortInRuns(_order, [&keys, direction](int a, int b) {
                return direction * keys[size_t(a)].compare(keys[size_t(b)]);
            });
        }
    }
    if (!samePlaces) {
        _orderIds.resize(_items.size());
        for (size_t i = 0; i < _items.size(); ++i) _orderIds[i] = _items[i].id;
    }
    _orderTexts = std::move(texts);
    _orderVersion = _itemsVersion;
    _orderKey = key;
    _orderDirection = _sortDirection;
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
    for (int index : _order) {
        if (position >= to) break;
        if (!_matches[size_t(index)]) continue;
        if (position >= from) rows.push_back(&_items[size_t(index)]);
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

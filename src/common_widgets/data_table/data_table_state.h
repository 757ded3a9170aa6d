// The state of one data table on screen and the logic its view draws from:
// which records match the search, which label keys exist and which can sort,
// the order of the records, the page shown and the selected records. It
// reads the records only and changes nothing in them.
//
// Derived lists are computed on demand and remembered until what they
// depend on changes, so one drawing that asks several times pays once; the
// sorted order of all records does not depend on the search and survives
// keystrokes. A new list of the same records in the same places takes over
// only the records that differ: what was derived from the others stays,
// and only those whose sort text changed move in the order. The order of
// the sort before the last one is kept too, so going back to it (a screen
// shown as new returns to the title sort) sorts nothing.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common_widgets/data_table/data_table_item.h"
#include "common_widgets/data_table/data_table_sort_key.h"
#include "common_widgets/data_table/data_table_titles.h"

namespace kalvo {

class DataTableState {
public:
    // sortBy value of the title sort.
    static constexpr qint64 kSortByTitle = -1;
    static constexpr qint64 kInitialPerPage = 50;
    // The page sizes the table offers.
    static const QList<qint64>& pageSizes();

    explicit DataTableState(qint64 initialSortDirection = 1);
    DataTableState(const DataTableState&) = delete;
    DataTableState& operator=(const DataTableState&) = delete;

    // The records to list, in the order given. Every other field is kept.
    // Pointers handed out earlier are invalid afterwards, but for a list
    // equal to the one held, which is kept as it is.
    void setItems(std::vector<DataTableItem> items);
    // A list whose items may be heads, made whole when first read: the
    // state is what setItems of the whole items makes, but the list is
    // always taken as a new one.
    void setRows(DataTableRows rows);
    // Records held, each in its place, by the given ones of the same ids:
    // the state is then what setItems of the whole list with these in
    // their places makes. false, and nothing changed, when an id is not
    // held or given twice.
    bool replaceItems(std::vector<DataTableItem> items);
    // Every item, made whole.
    const std::vector<DataTableItem>& items() const;
    // How many records the list holds, none of them made whole.
    qsizetype count() const { return qsizetype(_items.size()); }
    const DataTableItem* item(const QString& id) const;

    // Called after every operation below; the view redraws from the state.
    void setOnChanged(std::function<void()> onChanged) { _onChanged = std::move(onChanged); }

    // Fields.
    const QStringList& selectedIds() const { return _selectedIds; }
    bool isSelected(const QString& id) const { return _selectedSet.contains(id); }
    qint64 sortBy() const { return _sortBy; }
    qint64 sortDirection() const { return _sortDirection; }
    qint64 page() const { return _page; }
    qint64 perPage() const { return _perPage; }
    const QString& searchTerm() const { return _searchTerm; }
    const std::optional<QStringList>& labelCache() const { return _labelCache; }

    // Derived values.
    // The records that match the search, in the order of items.
    QList<const DataTableItem*> filteredItems() const;
    qsizetype filteredCount() const;
    // Every label key of the records, sorted by UTF-16 code unit; computed
    // at the first read after the records change. A sort by a key that is
    // still there goes on by that key when new keys come in.
    const QStringList& labels();
    // The sortable keys: those of labels without a zero-width space.
    QStringList nonNullLabels();
    // The rows of the current page, sorted. A page past the end (a narrowing
    // search leaves the page as it was) shows the last perPage rows.
    QList<const DataTableItem*> sortedItems();
    // ceil(filtered count / perPage).
    qint64 pageCount() const;

    // Operations.
    void setSearchTerm(const QString& text);
    // true adds the id to the selection; false or none removes it.
    void itemSelectToggle(const QString& id, std::optional<bool> checked);
    // none means the title sort.
    void setSortBy(std::optional<qint64> index);
    void toggleSortDirection();
    void nextPage();
    void prevPage();
    // The page-size box: a size puts the table on its first page; none does nothing.
    void choosePageSize(std::optional<qint64> size);
    // Back to how a new table starts, over the same records: no search, no
    // selection, the initial sort, the first page of the initial size.
    void startAgain();

private:
    // All records in sorted order, and what it was made from.
    struct SortedOrder {
        quint64 version = ~0ull;
        std::optional<QString> key;
        qint64 direction = 0;
        // Positions in _items, in sorted order.
        std::vector<int> order;
        // For a label sort, per position: the text sorted by and its key.
        std::vector<QString> texts;
        std::vector<DataTableSortKey> keys;
        // For the title sort: the lowered titles sorted by, and those of
        // records renamed since, by position.
        std::shared_ptr<const DataTableTitles> titles;
        QHash<int, std::u16string> renamed;
        // Positions whose record was replaced in place since the order was made.
        std::vector<int> replaced;
        // Whether what it sorts by compares as a consistent order.
        bool consistent = true;

        bool isFor(quint64 itemsVersion, const std::optional<QString>& sortKey, qint64 sortDirection) const {
            return version == itemsVersion && key == sortKey && direction == sortDirection;
        }
    };

    void changed();
    // Takes over the records of `items` that differ from those held in the
    // same places; false when the ids are not those held, in their places.
    bool replaceInPlace(std::vector<DataTableItem>& items);
    // Puts each record at its position (ascending) and updates what was
    // derived from the records for those alone.
    void takeReplaced(std::vector<std::pair<int, DataTableItem>>& taken);
    bool isWhole(size_t position) const { return _whole.empty() || _whole[position]; }
    // The item at `position`, made whole first if it is a head.
    const DataTableItem& whole(size_t position) const;
    // `map` of every item whole, in their order; a head is made whole for
    // the call alone.
    template <class Map>
    auto mapWhole(Map map) const;
    void ensureSearchTexts() const;
    void ensureMatches() const;
    void ensureOrder();
    // The text the record at `position` sorts by under the label `key`.
    QString sortText(size_t position, const QString& key) const;
    void sortWhole(SortedOrder& sorted, const std::optional<QString>& key, qint64 direction);
    // Sorts the positions by the keys sorted holds, or by the titles.
    void sortPositions(SortedOrder& sorted);
    // Puts the records replaced since the order was made where a whole sort
    // would.
    void placeReplaced(SortedOrder& sorted);
    // The label key the table sorts by, or none for the title sort.
    std::optional<QString> sortLabelKey();

    // Heads are made whole in place, so pointers handed out stay valid.
    mutable std::vector<DataTableItem> _items;
    // Per position whether the item is whole; empty when all are.
    mutable std::vector<char> _whole;
    std::function<DataTableItem(const DataTableItem&)> _make;
    // Per position, the label keys of a head, when the list gave them.
    DataTableHeadKeys _labelKeys;
    // The titles of the items as the title sort reads them, when read;
    // dropped when a record's title changes.
    mutable std::shared_ptr<const DataTableTitles> _titles;
    quint64 _itemsVersion = 0;

    QStringList _selectedIds;
    QSet<QString> _selectedSet;
    qint64 _sortBy = kSortByTitle;
    qint64 _sortDirection = 1;
    qint64 _initialSortDirection = 1;
    qint64 _page = 0;
    qint64 _perPage = kInitialPerPage;
    std::optional<QStringList> _labelCache;
    quint64 _labelVersion = ~0ull;
    QString _searchTerm;
    std::function<void()> _onChanged;

    // Prepared per record for the current items.
    mutable quint64 _searchTextsVersion = ~0ull;
    mutable std::vector<QString> _searchTexts;

    // Which records match _matchTerm.
    mutable quint64 _matchVersion = ~0ull;
    mutable QString _matchTerm;
    mutable std::vector<char> _matches;
    mutable qsizetype _matchCount = 0;

    // The order sorted now, and the one of the sort before it.
    SortedOrder _sorted;
    SortedOrder _sortedBefore;
};

}  // namespace kalvo

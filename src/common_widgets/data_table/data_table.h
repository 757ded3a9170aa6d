// The list control of every record screen: a command bar (the screen's
// actions on the selected records, the search box, further controls), the
// count and sort line, the rows of the current page and the paging line.
// It keeps its own DataTableState; a new list of records keeps page,
// selection, search and sort, and every redraw refreshes the widgets in
// place (focus, caret, typed text and scrolling stay).
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "common_widgets/data_table/data_table_action.h"
#include "common_widgets/data_table/data_table_hooks.h"
#include "common_widgets/data_table/data_table_item.h"
#include "common_widgets/data_table/data_table_state.h"
#include "common_widgets/store_load_failure.h"
#include "core/stream.h"

class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class QVBoxLayout;

namespace kalvo {

class DataTableListController;
class DataTablePagination;
class DataTableRow;
class DataTableSearchField;
class InfoBar;

// The table's parameters.
struct DataTableOptions {
    // Archiving and restoring from the row menu.
    DataTableArchiving store;
    // Buttons of the command bar.
    QList<DataTableAction> actions;
    // A row was tapped or its menu's title entry chosen.
    std::function<void(const QString& id)> onSelect;
    // Placed after the search box; the table takes them over.
    QList<QWidget*> furtherActions;
    // Dense rows.
    bool compact = false;
    // Entries of every row menu.
    QList<ItemAction> itemActions;
    // Read once, when the table is created.
    qint64 initialSortDirection = 1;
    // Translation key of the title sort's entry and chip.
    QString defaultSortKey = QStringLiteral("byTitle");
};

class DataTable : public QWidget {
    Q_OBJECT
public:
    // The chips hide below this window width and inside the band between the
    // two others (exclusive), where the line has no room for them.
    static constexpr int kChipsMinWidth = 865;
    static constexpr int kChipsHiddenAbove = 1000;
    static constexpr int kChipsHiddenBelow = 1150;

    // Give the first records with setItems before the table is shown: its
    // first drawing fixes the label keys it offers.
    explicit DataTable(DataTableOptions options, DataTableHooks hooks = {}, QWidget* parent = nullptr);
    ~DataTable() override;

    // The records to list, in the order given; redraws.
    void setItems(std::vector<DataTableItem> items);
    // The same with items that may be heads, made whole when first read.
    void setRows(DataTableRows rows);
    // Records held by these of the same ids, in their places; redraws.
    // false, and nothing changed, when one is not held.
    bool replaceItems(std::vector<DataTableItem> items);

    // Why the records could not be loaded (a store's loadError), shown in
    // place of the rows, their count and the "no items" line, with Retry
    // when `retry` is given; "" shows the rows again.
    void setLoadError(const QString& message, std::function<void()> retry = {});
    // Shows the first failure of these stores' loads in place of the rows,
    // from now on, with Retry.
    void followLoads(std::vector<StoreLoad> loads);

    DataTableState& state() { return _state; }
    const DataTableOptions& options() const { return _options; }

    // Draws the table again from its state; it does so itself when the
    // installed open panels change.
    void refresh();
    // Shows the same records as a new table would: empty search box, no
    // selection, the initial sort, the first page, scrolled to the top.
    void showAsNew();
    // Whether the sort chips show now (window width, open panels, records).
    bool chipsShown() const;

    // Parts, for the screens' tests.
    DataTableSearchField* searchField() const { return _searchField; }
    DataTableListController* listController() const { return _controller; }
    DataTablePagination* pagination() const { return _pagination; }
    QScrollArea* listView() const { return _listView; }
    QWidget* noItemsBar() const { return _noItems; }
    InfoBar* loadErrorBar() const { return _loadError->bar(); }
    StoreLoadFailure* loadFailure() const { return _loadError; }
    QToolBar* commandBar() const { return _commandBar; }
    QList<DataTableRow*> visibleRows() const;
    // The row menu of a record, built as when its button is pressed; the
    // caller owns it.
    QMenu* buildRowMenu(const QString& id, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCommandBar();
    void pressAction(int index);
    void updateChips();
    void watchWindow();
    DataTableRow* rowAt(int index);
    // Rows of the page are made as they come into view: a page of fifty
    // holds hundreds of widgets, most of them below the fold.
    void showRowsUpTo(qsizetype count);
    qsizetype rowsFillingTheView() const;
    void showMoreRows();
    void openRowMenu(const QString& id, QWidget* anchor);
    bool anyPanelOpen() const;
    bool panelOpenFor(const QString& id) const;
    int windowWidth() const;

    DataTableOptions _options;
    DataTableHooks _hooks;
    DataTableState _state;

    QToolBar* _commandBar = nullptr;
    DataTableSearchField* _searchField = nullptr;
    DataTableListController* _controller = nullptr;
    QWidget* _noItems = nullptr;
    StoreLoadFailure* _loadError = nullptr;
    QScrollArea* _listView = nullptr;
    QWidget* _rowsContent = nullptr;
    QVBoxLayout* _rowsLayout = nullptr;
    QList<DataTableRow*> _rows;
    QList<const DataTableItem*> _pageRows;  // the page's records, from the last drawing
    qsizetype _rowsShown = 0;               // the first rows of the page that have their row
    static constexpr int kRowHeightGuess = 48;
    DataTablePagination* _pagination = nullptr;
    QPointer<QWidget> _watchedWindow;
    Subscription _openPanelsFollow;
    bool _drawn = false;
    bool _refreshing = false;
    bool _refreshAgain = false;
};

}  // namespace kalvo

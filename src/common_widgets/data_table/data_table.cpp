/*
 * Joins a state object, which keeps the records, search, sorting, page and selection, to the
 * widgets that show them. The child widgets pass the user's choices to _state, whose change
 * callback runs refresh(); that reads the state back and redraws the search field, the controller,
 * the rows and the pagination. Row widgets are pooled and made only as far as the view needs, both
 * by refresh() and by scrolling, through showRowsUpTo(). Hooks may replace the shared source of
 * open panels and the window's width.
 */
#include "common_widgets/data_table/data_table.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common_widgets/acrylic_surface.h"
#include "common_widgets/data_table/archive_selected.h"
#include "common_widgets/data_table/data_table_command_button.h"
#include "common_widgets/data_table/data_table_list_controller.h"
#include "common_widgets/data_table/data_table_pagination.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/data_table/data_table_pill.h"
#include "common_widgets/data_table/data_table_row.h"
#include "common_widgets/data_table/data_table_search_field.h"
#include "common_widgets/icons.h"
#include "common_widgets/popup_placement.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/open_panels.h"
#include "services/localization/localization.h"

namespace kalvo {

// The sort direction is read from the member _options because the parameter has been moved from by
// then; _options therefore has to be declared before _state. One missing panel hook is enough to
// follow openPanels(), since that question then falls back to it.
DataTable::DataTable(DataTableOptions options, DataTableHooks hooks, QWidget* parent)
    : QWidget(parent),
      _options(std::move(options)),
      _hooks(std::move(hooks)),
      _state(_options.initialSortDirection) {
    // A table given its own panel hooks is redrawn by whoever gave them.
    if (!_hooks.anyPanelOpen || !_hooks.panelOpenFor) _openPanelsFollow = openPanels().follow([this] { refresh(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    layout->addWidget(buildCommandBar());

    _controller = new DataTableListController(this);
    connect(_controller, &DataTableListController::sortByChosen, this,
            [this](qint64 index) { _state.setSortBy(index); });
    connect(_controller, &DataTableListController::directionToggled, this, [this] { _state.toggleSortDirection(); });
    layout->addWidget(_controller);

    auto* noItems = new InfoBar(this);
    noItems->setObjectName(QStringLiteral("dataTableNoItems"));
    noItems->setSeverity(InfoBar::Severity::warning);
    noItems->setTitle(txt(QStringLiteral("noItemsFound")));
    _noItems = noItems;
    _noItems->setVisible(false);
    layout->addWidget(_noItems);

    _loadError = new StoreLoadFailure(this);
    _loadError->setObjectName(QStringLiteral("dataTableLoadError"));
    _loadError->setVisible(false);
    layout->addWidget(_loadError);

    _listView = new QScrollArea(this);
    _listView->setObjectName(QStringLiteral("dataTableListView"));
    _listView->setWidgetResizable(true);
    _listView->setFrameShape(QFrame::NoFrame);
    _listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rowsContent = new QWidget(_listView);
    _rowsContent->setObjectName(QStringLiteral("dataTableRows"));
    _rowsLayout = new QVBoxLayout(_rowsContent);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(0);
    // The stretch stays last and takes the spare height, so a few rows gather at the top instead
    // of spreading.
    _rowsLayout->addStretch(1);
    _listView->setWidget(_rowsContent);
    // A taller viewport shows more rows without any scrolling, so its resizes are watched as well.
    _listView->viewport()->installEventFilter(this);
    // Scrolling changes the value, while added rows or a resized view change the range. Both can
    // leave too few rows below the view, and showMoreRows() does nothing once enough are shown.
    connect(_listView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showMoreRows(); });
    connect(_listView->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { showMoreRows(); });
    layout->addWidget(_listView, 1);

    _pagination = new DataTablePagination(this);
    _pagination->setVisible(false);
    connect(_pagination, &DataTablePagination::previousPage, this, [this] { _state.prevPage(); });
    connect(_pagination, &DataTablePagination::nextPage, this, [this] { _state.nextPage(); });
    connect(_pagination, &DataTablePagination::pageSizeChosen, this,
            [this](qint64 size) { _state.choosePageSize(size); });
    layout->addWidget(_pagination);

    // The first drawing waits for the first records or for being shown: it
    // fixes the label keys for the life of the table.
    _state.setOnChanged([this] { refresh(); });
}

DataTable::~DataTable() {
    // The callback captures this table, so it is dropped before the widgets it would redraw are
    // destroyed.
    _state.setOnChanged({});
    // The list view is deleted after this table's members are gone: nothing
    // it sends on the way may reach them.
    _listView->viewport()->removeEventFilter(this);
    _listView->verticalScrollBar()->disconnect(this);
}

QWidget* DataTable::buildCommandBar() {
    auto* surface = new AcrylicSurface(this);
    surface->setObjectName(QStringLiteral("dataTableCommandSurface"));
    surface->setRadius(6);
    auto* line = new QHBoxLayout(surface);
    line->setContentsMargins(4, 2, 6, 2);
    line->setSpacing(6);

    _commandBar = new QToolBar(surface);
    _commandBar->setObjectName(QStringLiteral("dataTableCommandBar"));
    _commandBar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
    _commandBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Each button remembers only its index, which pressAction() looks up in _options.actions; that
    // list must keep its order while the buttons exist.
    for (int i = 0; i < _options.actions.size(); ++i) {
        auto* button = new DataTableCommandButton(_options.actions.at(i), _commandBar);
        button->setObjectName(QStringLiteral("dataTableAction_") + QString::number(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { pressAction(i); });
        _commandBar->addWidget(button);
    }
    line->addWidget(_commandBar, 1);

    auto* separator = new QFrame(surface);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setFixedHeight(24);
    line->addWidget(separator);

    _searchField = new DataTableSearchField([this](const QString& text) { _state.setSearchTerm(text); }, surface);
    line->addWidget(_searchField);
    // Null entries are skipped. The others become children of the surface, which from then on
    // deletes them.
    for (QWidget* further : _options.furtherActions) {
        if (!further) continue;
        further->setParent(surface);
        line->addWidget(further);
    }
    return surface;
}

void DataTable::pressAction(int index) {
    // A button pressed from the overflow popup closes it first.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    const DataTableAction& action = _options.actions.at(index);
    // The action gets a list of its own, so changing the selection while it runs does not alter
    // the ids it is working through.
    if (action.onPressed) action.onPressed(QStringList(_state.selectedIds()));
}

// An empty message hides the notice. A table not yet drawn is not drawn for the sake of a failure,
// as that would fix its label keys too early; its first refresh() takes the failure into account.
void DataTable::setLoadError(const QString& message, std::function<void()> retry) {
    _loadError->setFailure(message, std::move(retry));
    _loadError->setVisible(!message.isEmpty());
    if (_drawn) refresh();
}

// One message is shown for all the loads, but a retry restarts each load whose error is not empty
// at that moment: with two of three failed, both are retried where they have a retry function. The
// loads are captured by value because the callbacks outlive this call.
void DataTable::followLoads(std::vector<StoreLoad> loads) {
    std::vector<Feed> feeds;
    for (const StoreLoad& load : loads) feeds.emplace_back(*load.error);
    follow(this, feeds, [this, loads] {
        setLoadError(firstLoadFailure(loads), [loads] {
            for (const StoreLoad& load : loads)
                if (!(*load.error)().isEmpty() && load.retry) load.retry();
        });
    });
}

// Each of the two panel questions picks its hook or openPanels() independently, so a table given
// only one hook mixes both sources.
bool DataTable::anyPanelOpen() const { return _hooks.anyPanelOpen ? _hooks.anyPanelOpen() : openPanels().any(); }

bool DataTable::panelOpenFor(const QString& id) const {
    return _hooks.panelOpenFor ? _hooks.panelOpenFor(id) : openPanels().holds(id);
}

int DataTable::windowWidth() const {
    if (_hooks.windowWidth) return _hooks.windowWidth(this);
    return window()->width();
}

// The chips need at least one record left by the filter, no open panel and a wide enough window.
// Widths strictly between kChipsHiddenAbove and kChipsHiddenBelow hide them too; the two limits
// themselves do not.
bool DataTable::chipsShown() const {
    if (_state.filteredCount() == 0 || anyPanelOpen()) return false;
    const int width = windowWidth();
    if (width < kChipsMinWidth) return false;
    if (width > kChipsHiddenAbove && width < kChipsHiddenBelow) return false;
    return true;
}

void DataTable::updateChips() { _controller->setChipsVisible(chipsShown()); }

void DataTable::setItems(std::vector<DataTableItem> items) {
    _state.setItems(std::move(items));
    refresh();
}

void DataTable::setRows(DataTableRows rows) {
    _state.setRows(std::move(rows));
    refresh();
}

// When the state declines the replacement nothing is redrawn, and false tells the caller so.
bool DataTable::replaceItems(std::vector<DataTableItem> items) {
    if (!_state.replaceItems(std::move(items))) return false;
    refresh();
    return true;
}

// Grows the pool until it holds the index. A row widget shows different records over time, so the
// handlers take the id from the signal and never capture one.
DataTableRow* DataTable::rowAt(int index) {
    while (_rows.size() <= index) {
        auto* row = new DataTableRow(_hooks.titleCell, _rowsContent);
        connect(row, &DataTableRow::selectToggled, this,
                [this](const QString& id, bool checked) { _state.itemSelectToggle(id, checked); });
        connect(row, &DataTableRow::tapped, this, [this](const QString& id) {
            if (_options.onSelect) _options.onSelect(id);
        });
        // Tapping an active pill clears the search; tapping another searches for its value in
        // lower case, so "Blue" becomes "blue".
        connect(row, &DataTableRow::pillTapped, this, [this](const QString&, DataTablePill* pill) {
            _state.setSearchTerm(pill->isActive() ? QString() : pill->value().toLower());
        });
        connect(row, &DataTableRow::menuRequested, this,
                [this](const QString& id, QWidget* anchor) { openRowMenu(id, anchor); });
        // The last layout item is the stretch, so the new row goes just before it.
        _rowsLayout->insertWidget(_rowsLayout->count() - 1, row);
        _rows.push_back(row);
    }
    return _rows.at(index);
}

// Draws only the rows from _rowsShown on; a caller that wants the earlier ones redrawn sets that
// count to 0 first. The count must not exceed the size of _pageRows, which both callers ensure
// with std::min.
void DataTable::showRowsUpTo(qsizetype count) {
    const QStringList& labels = _state.labels();
    for (qsizetype i = _rowsShown; i < count; ++i) {
        DataTableRow* row = rowAt(int(i));
        const DataTableItem& item = *_pageRows.at(i);
        row->showItem(item, _state.isSelected(item.id), _options.compact, labels, _state.searchTerm());
        row->setVisible(true);
    }
    _rowsShown = std::max(_rowsShown, count);
}

qsizetype DataTable::rowsFillingTheView() const {
    // Down to half a view below the one shown, so scrolling meets rows
    // already made. Before the table is shown its view has no size yet: the
    // window's height bounds what the first drawing can show.
    int bottom = 0;
    if (_listView->isVisible()) {
        const int view = _listView->viewport()->height();
        bottom = _listView->verticalScrollBar()->value() + view * 3 / 2;
    } else {
        bottom = std::max(_listView->viewport()->height(), window()->height());
    }
    // The guess serves only until a first row exists. After that the first row stands for all: its
    // real height if it has been shown, otherwise its size hint, and at least 1 because the result
    // is a divisor.
    int rowHeight = kRowHeightGuess;
    if (!_rows.isEmpty()) {
        const DataTableRow* first = _rows.front();
        rowHeight = std::max(1, first->testAttribute(Qt::WA_WState_Visible) && first->height() > 0
                                    ? first->height()
                                    : first->sizeHint().height());
    }
    // Rounded up, with one row to spare. Scrolled to 200 in a view 400 high, bottom is 200 + 600 =
    // 800, and rows 40 high give 20 + 1 = 21.
    return (bottom + rowHeight - 1) / rowHeight + 1;
}

void DataTable::showMoreRows() {
    // Drawing rows can change the scroll range and so lead back here while refresh() is still
    // rebuilding _rowsShown; refresh() makes the rows needed itself.
    if (_refreshing) return;
    const qsizetype wanted = std::min<qsizetype>(rowsFillingTheView(), _pageRows.size());
    if (wanted > _rowsShown) showRowsUpTo(wanted);
}

QList<DataTableRow*> DataTable::visibleRows() const {
    QList<DataTableRow*> out;
    for (auto* row : _rows) {
        // isHidden() tells whether the row itself was hidden, so the rows are also listed while
        // the table is not yet on screen.
        if (!row->isHidden()) out.push_back(row);
    }
    return out;
}

void DataTable::refresh() {
    // A request made during a redraw is only noted, and the loop below makes another pass. Several
    // such requests in one pass cost a single further pass, and there is no recursion.
    if (_refreshing) {
        _refreshAgain = true;
        return;
    }
    _refreshing = true;
    _drawn = true;
    do {
        _refreshAgain = false;
        watchWindow();
        // The default key comes first, so each label stands one place further on here than among
        // the non-null labels.
        QStringList sortKeys{_options.defaultSortKey};
        sortKeys += _state.nonNullLabels();
        const qsizetype filtered = _state.filteredCount();
        const QList<const DataTableItem*> rows = _state.sortedItems();

        _searchField->showSearchTerm(_state.searchTerm());
        _controller->showState(rows.size(), filtered, sortKeys, _state.sortBy(), _state.sortDirection());
        updateChips();
        // A list that failed to load is not an empty one, nor one of the
        // records memory still holds.
        const bool failed = _loadError->hasFailure();
        _controller->setVisible(!failed);
        _listView->setVisible(!failed);
        _noItems->setVisible(filtered == 0 && !failed);

        _pageRows = rows;
        // Rows already shown stay, so a redraw keeps the scrolling; further
        // ones come as the list is scrolled towards them.
        const qsizetype shown = std::min<qsizetype>(std::max(_rowsShown, rowsFillingTheView()), rows.size());
        // Back to 0 so that the rows are redrawn from the first one. With 40 rows shown before, 21
        // needed by the view and 30 records on the page, 30 are drawn and the pooled rows after
        // them are hidden for later use.
        _rowsShown = 0;
        showRowsUpTo(shown);
        for (qsizetype i = shown; i < _rows.size(); ++i) _rows.at(i)->setVisible(false);

        _pagination->showState(_state.page(), _state.pageCount(), _state.perPage());
        // Comes after showState(), so that a failed load has the last word on whether the
        // pagination is seen.
        if (failed) _pagination->setVisible(false);
    } while (_refreshAgain);
    _refreshing = false;
}

void DataTable::showAsNew() {
    _searchField->clear();
    // The scroll position goes back before the state starts again: rowsFillingTheView() counts
    // from it, and an old position would call for every row down to there.
    _listView->verticalScrollBar()->setValue(0);
    // Only the rows a new table would make are drawn again.
    _rowsShown = 0;
    _state.startAgain();
}

// The title and the choice between archive and restore are settled when the menu is built. The
// handlers keep the id, not the item pointer, since the records may be replaced while the menu is
// open. An unknown id gives an empty title and the archive entry.
QMenu* DataTable::buildRowMenu(const QString& id, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("dataTableRowMenu_") + id);
    const DataTableItem* item = _state.item(id);
    const QString title = item ? item->title : QString();
    const bool archived = item && item->archived;

    QAction* open = menu->addAction(Icons::icon(QStringLiteral("edit")), title);
    open->setObjectName(QStringLiteral("open"));
    connect(open, &QAction::triggered, this, [this, id] {
        if (_options.onSelect) _options.onSelect(id);
    });
    if (!_options.itemActions.isEmpty()) {
        menu->addSeparator();
        for (const ItemAction& itemAction : _options.itemActions) {
            QAction* entry = menu->addAction(itemAction.icon, itemAction.title);
            connect(entry, &QAction::triggered, this, [onPressed = itemAction.onPressed, id] {
                if (onPressed) onPressed(id);
            });
        }
    }
    // A record being edited in a panel is archived or restored from there.
    if (!panelOpenFor(id)) {
        if (archived) {
            QAction* restore = menu->addAction(Icons::icon(QStringLiteral("restore")), txt(QStringLiteral("restore")));
            restore->setObjectName(QStringLiteral("restore"));
            connect(restore, &QAction::triggered, this, [this, id] {
                if (_options.store.unarchive) showArchivingFailure(this, _options.store.unarchive(id));
            });
        } else {
            QAction* archive = menu->addAction(Icons::icon(QStringLiteral("archive")), txt(QStringLiteral("archive")));
            archive->setObjectName(QStringLiteral("archive"));
            connect(archive, &QAction::triggered, this, [this, id] {
                if (_options.store.archive) showArchivingFailure(this, _options.store.archive(id));
            });
        }
    }
    return menu;
}

void DataTable::openRowMenu(const QString& id, QWidget* anchor) {
    QMenu* menu = buildRowMenu(id, this);
    // Each request builds a new menu as a child of the table; without this, closed menus would
    // pile up until the table is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (anchor)
        popup_placement::popupMenu(menu, anchor, popup_placement::Side::below);
    else
        popup_placement::popupMenuAt(menu, this, QCursor::pos());
}

// Moves the event filter to the window the table is in now. Showing and redrawing call this as
// well, because ParentChange reaches only the widget that was moved itself, not one whose ancestor
// went to another window. A table that is its own window is not filtered.
void DataTable::watchWindow() {
    QWidget* top = window();
    if (top == _watchedWindow || top == this) return;
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = top;
    top->installEventFilter(this);
}

// The events are only observed and passed on. The window's width decides the chips, the viewport's
// height the number of rows.
bool DataTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Resize) updateChips();
    if (watched == _listView->viewport() && event->type() == QEvent::Resize) showMoreRows();
    return QWidget::eventFilter(watched, event);
}

void DataTable::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        updateChips();
    }
}

// Only the first showing draws the rows. Later ones keep them and just bring the watched window
// and the chips up to date.
void DataTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_drawn) {
        refresh();
    } else {
        watchWindow();
        updateChips();
    }
}

}  // namespace kalvo

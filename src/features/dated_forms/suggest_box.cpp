/*
 * Floats a list of earlier values next to a text box and keeps the two in step. An edit by the
 * user, or Down while the list is closed, goes through openList(), which first gets the list into
 * the box's present window, then fills it from offered(), and only then sizes and places it by its
 * rows. While the list is open, keyPressEvent() takes the keys that work it and hands the others
 * to the line edit. Losing the focus, being hidden or choosing an item closes the list.
 */
#include "features/dated_forms/suggest_box.h"

#include <QKeyEvent>
#include <QListWidget>
#include <algorithm>

#include "common_widgets/escape_takers.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr int kMostRowsShown = 7;

}  // namespace

SuggestBox::SuggestBox(const QString& key, const QString& text, QStringList items, QWidget* parent)
    : QLineEdit(text, parent), _key(key), _items(std::move(items)) {
    setObjectName(key);
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C0C0C0; border-radius: 5px; padding: 4px; }"));
    // An empty earlier value is nothing to choose.
    _items.removeAll(QString());
    // textEdited, unlike textChanged, stays silent on setText(), so the text that choose() puts in
    // does not open the list again.
    connect(this, &QLineEdit::textEdited, this, [this] { openList(); });
}

// The list's parent is the window, so it would outlive the box. If the window has already deleted
// it, the QPointer is null and the delete does nothing.
SuggestBox::~SuggestBox() { delete _list.data(); }

QStringList SuggestBox::offered() const {
    QStringList out;
    // An empty box matches every item, since each string contains the empty one. With "an" typed,
    // "Anna" and "Dan" are offered and "Bob" is not.
    for (const QString& item : _items)
        if (item.contains(text(), Qt::CaseInsensitive)) out << item;
    return out;
}

void SuggestBox::ensureList() {
    QWidget* host = window();
    if (_list && _list->parentWidget() == host) return;
    if (!_list) {
        // A plain child of the window, not a popup: a popup window would
        // grab the keyboard and swallow the click that closes it.
        _list = new QListWidget(host);
        _list->setObjectName(_key + QStringLiteral("Suggestions"));
        // A click on the list must leave the focus in the box: otherwise focusOutEvent() would
        // hide the list before itemClicked arrives.
        _list->setFocusPolicy(Qt::NoFocus);
        _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _list->setSelectionMode(QAbstractItemView::SingleSelection);
        _list->setUniformItemSizes(true);
        _list->hide();
        // It stands above the form: Esc closes it, not the panel.
        escape_takers::declare(_list);
        connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            if (item && item->flags().testFlag(Qt::ItemIsEnabled)) choose(item->text());
        });
    } else {
        // The box has moved to another window since the list was made. setParent() also hides the
        // list, which openList() makes up for with show().
        _list->setParent(host);
    }
}

void SuggestBox::openList() {
    ensureList();
    refreshList();
    placeList();
    _list->show();
    _list->raise();
}

void SuggestBox::closeList() {
    if (_list) _list->hide();
}

bool SuggestBox::isListOpen() const { return _list && _list->isVisible(); }

QAbstractItemView* SuggestBox::list() const { return _list.data(); }

void SuggestBox::choose(const QString& item) {
    closeList();
    setText(item);
}

void SuggestBox::keyPressEvent(QKeyEvent* event) {
    if (!isListOpen()) {
        if (event->key() == Qt::Key_Down) {
            // Opening highlights no row; a second Down moves to the first one.
            openList();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Down: moveCurrent(1); return;
        case Qt::Key_Up: moveCurrent(-1); return;
        case Qt::Key_Escape: closeList(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter takes a row only if it is highlighted. Otherwise the list closes and the key
            // goes on to the line edit, as if no list had been there.
            if (QListWidgetItem* current = _list->currentItem();
                current && current->isSelected() && current->flags().testFlag(Qt::ItemIsEnabled)) {
                choose(current->text());
                return;
            }
            closeList();
            break;
        default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void SuggestBox::focusOutEvent(QFocusEvent* event) {
    closeList();
    QLineEdit::focusOutEvent(event);
}

void SuggestBox::hideEvent(QHideEvent* event) {
    closeList();
    QLineEdit::hideEvent(event);
}

void SuggestBox::moveCurrent(int step) {
    const int count = _list->count();
    // With no row highlighted the walk starts just outside the list: Down from -1 reaches row 0,
    // Up from a count of 5 reaches row 4. It does not wrap, so at either end the highlight stays.
    int row = _list->currentItem() && _list->currentItem()->isSelected() ? _list->currentRow() : (step > 0 ? -1 : count);
    for (int next = row + step; next >= 0 && next < count; next += step) {
        if (_list->item(next)->flags().testFlag(Qt::ItemIsEnabled)) {
            _list->setCurrentRow(next);
            return;
        }
    }
}

void SuggestBox::refreshList() {
    _list->clear();
    const QStringList items = offered();
    for (const QString& item : items) _list->addItem(item);
    const bool nothing = items.isEmpty();
    if (nothing) {
        auto* none = new QListWidgetItem(txt(QStringLiteral("noSuggestions")), _list);
        // Without flags the note is neither enabled nor selectable, so moveCurrent(), Enter and
        // the click handler all pass it over.
        none->setFlags(Qt::NoItemFlags);
    }
    // The note only informs: a click on it reaches what lies under it.
    _list->setAttribute(Qt::WA_TransparentForMouseEvents, nothing);
}

void SuggestBox::placeList() {
    QWidget* host = _list->parentWidget();
    const int rows = std::min(_list->count(), kMostRowsShown);
    // Row 0 exists because refreshList() adds the note when nothing matches. With 20 matches, rows
    // of 22 and a frame of 2 in all, the height is 7 * 22 + 2 = 156.
    const int rowHeight = std::max(_list->sizeHintForRow(0), fontMetrics().height() + 4);
    const int frame = 2 * _list->frameWidth();
    int height = rows * rowHeight + frame;
    // Under the box when it fits in the window, else above it; never out
    // of the window.
    const QPoint top = mapTo(host, QPoint(0, 0));
    const int below = host->height() - (top.y() + this->height());
    const int above = top.y();
    int y = top.y() + this->height();
    // For a window 400 high and a box 30 high at y 300, 70 is left below and 300 above: a list of
    // 156 goes above, at y 144.
    if (height > below && above > below) {
        height = std::min(height, above);
        y = top.y() - height;
    } else {
        height = std::min(height, std::max(below, rowHeight + frame));
    }
    const int w = std::min(width(), host->width());
    // Shifts the list left when it would cross the right edge: a box 100 wide at x 250 in a window
    // 300 wide gives x 200.
    const int x = std::clamp(top.x(), 0, std::max(0, host->width() - w));
    _list->setGeometry(x, y, w, height);
}

}  // namespace kalvo

#include "features/expenses/suggest_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStandardItemModel>

#include "services/localization/localization.h"

namespace kalvo {

SuggestBox::SuggestBox(const QString& key, const QString& text, QStringList items, QWidget* parent)
    : QLineEdit(text, parent), _items(std::move(items)) {
    setObjectName(key);
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C0C0C0; border-radius: 5px; padding: 4px; }"));
    // An empty earlier value is nothing to choose.
    _items.removeAll(QString());
    _model = new QStandardItemModel(this);
    // The completer only shows our list; we filter it ourselves.
    _completer = new QCompleter(_model, this);
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    _completer->setWidget(this);
    _completer->popup()->setObjectName(key + QStringLiteral("Suggestions"));
    connect(this, &QLineEdit::textEdited, this, [this] { openList(); });
    connect(_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        if (index.flags().testFlag(Qt::ItemIsEnabled)) choose(index.data().toString());
    });
}

QStringList SuggestBox::offered() const {
    QStringList out;
    for (const QString& item : _items)
        if (item.contains(text(), Qt::CaseInsensitive)) out << item;
    return out;
}

void SuggestBox::openList() {
    refreshList();
    // Right to left, the completer puts the list's left edge at the given
    // rectangle's right: hand it the rectangle just left of the box, so the
    // list lies under the box.
    _completer->complete(isRightToLeft() ? rect().translated(1 - width(), 0) : rect());
}

bool SuggestBox::isListOpen() const { return _completer->popup()->isVisible(); }

QAbstractItemView* SuggestBox::list() const { return _completer->popup(); }

void SuggestBox::choose(const QString& item) {
    _completer->popup()->hide();
    setText(item);
}

void SuggestBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down && !isListOpen()) {
        openList();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SuggestBox::refreshList() {
    _model->clear();
    const QStringList items = offered();
    for (const QString& item : items) {
        auto* row = new QStandardItem(item);
        row->setEditable(false);
        _model->appendRow(row);
    }
    if (items.isEmpty()) {
        auto* none = new QStandardItem(txt(QStringLiteral("noSuggestions")));
        none->setFlags(Qt::NoItemFlags);
        _model->appendRow(none);
    }
}

}  // namespace kalvo

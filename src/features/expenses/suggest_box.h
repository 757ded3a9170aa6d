// SuggestBox: a one-line text box that offers earlier values as the user
// types: its list shows the items whose text holds the typed text (letter
// case ignored), or "noSuggestions" when none does. Choosing an item puts
// it into the box. The text is the box's own; the owner hears of every
// change, typed or chosen, through QLineEdit::textChanged.
#pragma once

#include <QLineEdit>
#include <QStringList>

class QAbstractItemView;
class QCompleter;
class QStandardItemModel;

namespace kalvo {

class SuggestBox : public QLineEdit {
    Q_OBJECT
public:
    SuggestBox(const QString& key, const QString& text, QStringList items, QWidget* parent = nullptr);

    // What the list shows for the box's text.
    QStringList offered() const;

    void openList();
    bool isListOpen() const;
    QAbstractItemView* list() const;
    // Puts the item into the box as a choice from the list does.
    void choose(const QString& item);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshList();

    QStringList _items;
    QStandardItemModel* _model;
    QCompleter* _completer;
};

}  // namespace kalvo

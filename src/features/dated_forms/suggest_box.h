// SuggestBox: a one-line text box that offers earlier values as the user
// types: its list shows the items whose text holds the typed text (letter
// case ignored), or "noSuggestions" when none does. Choosing an item puts
// it into the box. The text is the box's own; the owner hears of every
// change, typed or chosen, through QLineEdit::textChanged.
//
// The list floats inside the box's window and never takes the keyboard or
// the mouse from the form: typing stays in the box (Up, Down, Enter and
// Escape work the list), a click elsewhere goes where it was aimed, and
// the list closes when the box loses the focus.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

class QAbstractItemView;
class QListWidget;

namespace kalvo {

class SuggestBox : public QLineEdit {
    Q_OBJECT
public:
    SuggestBox(const QString& key, const QString& text, QStringList items, QWidget* parent = nullptr);
    ~SuggestBox() override;

    // What the list shows for the box's text.
    QStringList offered() const;

    void openList();
    void closeList();
    bool isListOpen() const;
    // None until the list first opens.
    QAbstractItemView* list() const;
    // Puts the item into the box as a choice from the list does.
    void choose(const QString& item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ensureList();
    void refreshList();
    void placeList();
    // Moves the highlighted row by `step`, over rows that can be chosen.
    void moveCurrent(int step);

    QString _key;
    QStringList _items;
    QPointer<QListWidget> _list;
};

}  // namespace kalvo

// TagInputWidget: chip input for a list of short values. The user picks
// from a suggestion list under a text field or, unless the input is strict,
// types a new value; each chosen value shows as a chip with a remove button.
// The chips are the control's own state: a later change of the parameters
// keeps them, and the owner hears of every change only through onChanged.
#pragma once

#include <QWidget>
#include <functional>

#include "common_widgets/inputs/tag_input_item.h"

class QAbstractItemView;
class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QToolButton;

namespace kalvo {

class FlowLayout;
class TagChip;

class TagInputWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxListHeight = 380;

    struct Parameters {
        TagInputItems suggestions;
        TagInputItems initialTags;
        bool strict = false;
        int limit = 999;
        std::function<void(const TagInputItems&)> onChanged;
        std::function<void(const TagInputItem&)> onTagTap;  // optional
        QString placeholder;
    };

    explicit TagInputWidget(Parameters parameters, QWidget* parent = nullptr);
    ~TagInputWidget() override;

    // The owner's current suggestions; they reach the list at the next typing or pick.
    void setSuggestions(TagInputItems suggestions);

    const TagInputItems& tags() const { return _tags; }
    // What the open list shows for the typed text: the remaining suggestions
    // that are not chosen and whose label holds the text.
    TagInputItems offeredSuggestions() const;

    // The suggestion box's three events.
    void onTextChanged(const QString& text);
    void onSuggestionSelected(const TagInputItem& item);
    void removeTag(const TagInputItem& item);

    QLineEdit* field() const { return _field; }
    bool isFieldShown() const;
    QList<TagChip*> chips() const { return _chips; }
    QToolButton* listButton() const { return _listButton; }

    void openSuggestionList();
    void closeSuggestionList();
    bool isSuggestionListOpen() const;
    QAbstractItemView* suggestionList() const;

    // The value typed text stands for: every blank becomes "-".
    static QString valueOfTypedText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildChips();
    void refreshField();
    void refreshList();
    void fitListToWindow();

    Parameters _parameters;
    TagInputItems _tags;
    TagInputItems _filteredSuggestions;
    QWidget* _chipBox;
    FlowLayout* _chipLayout;
    QList<TagChip*> _chips;
    QWidget* _fieldRow;
    QLineEdit* _field;
    QToolButton* _listButton;
    QCompleter* _completer;
    QStandardItemModel* _listModel;
};

}  // namespace kalvo

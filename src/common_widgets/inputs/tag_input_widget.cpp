/*
 * Keeps a list of chosen values as chips above a text field and offers further values in a popup
 * under that field. Typing runs onTextChanged, which narrows the suggestions to
 * _filteredSuggestions; refreshList then fills the popup's model from offeredSuggestions, and a
 * picked row comes back through onSuggestionSelected. The chips, the frame and the field's
 * visibility are derived from _tags. After a change to it, rebuildChips and refreshField must both
 * run, and they run before onChanged so that the owner's callback meets a control that is already
 * up to date.
 */
#include "common_widgets/inputs/tag_input_widget.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/escape_takers.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "common_widgets/inputs/tag_chip.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr int kValueRole = Qt::UserRole + 1;
constexpr int kLabelRole = Qt::UserRole + 2;

// Compares values only: items with equal labels but different values count as different.
bool hasValue(const TagInputItems& items, const QString& value) {
    return std::any_of(items.begin(), items.end(), [&](const TagInputItem& i) { return i.value == value; });
}

}  // namespace

TagInputWidget::TagInputWidget(Parameters parameters, QWidget* parent)
    : QWidget(parent), _parameters(std::move(parameters)) {
    // The initial tags are taken as given: they are not cut to the limit, and onChanged does not
    // report them.
    _tags = _parameters.initialTags;
    _filteredSuggestions = _parameters.suggestions;

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);

    _chipBox = new QWidget(this);
    _chipBox->setObjectName(QStringLiteral("tagChips"));
    _chipLayout = new FlowLayout(_chipBox, 3, 3);
    _chipLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_chipBox);

    _fieldRow = new QWidget(this);
    auto* row = new QHBoxLayout(_fieldRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _field = new QLineEdit(_fieldRow);
    _field->setObjectName(QStringLiteral("tagInputField"));
    _field->setPlaceholderText(_parameters.placeholder);
    _field->setClearButtonEnabled(true);
    row->addWidget(_field, 1);
    _listButton = new QToolButton(_fieldRow);
    _listButton->setObjectName(QStringLiteral("tagInputListButton"));
    _listButton->setIcon(Icons::icon(QStringLiteral("chevronDown")));
    _listButton->setAutoRaise(true);
    // A click on the button does not itself move the keyboard; the click handler below does that,
    // to the field or away from it.
    _listButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(_listButton);
    layout->addWidget(_fieldRow);

    _listModel = new QStandardItemModel(this);
    // The completer only shows our list; we filter it ourselves.
    _completer = new QCompleter(_listModel, this);
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Attached with setWidget rather than QLineEdit::setCompleter, which would write the picked
    // label into the field; here a pick becomes a chip and the field is emptied.
    _completer->setWidget(_field);
    _completer->popup()->setObjectName(QStringLiteral("tagInputSuggestions"));
    // It stands above the form: Esc closes it, not the panel.
    escape_takers::declare(_completer->popup());

    connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The filter must run first: openSuggestionList builds its rows from _filteredSuggestions.
        onTextChanged(text);
        openSuggestionList();
    });
    // The clear button changes the text without an edit.
    connect(_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) onTextChanged(text);
    });
    connect(_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        const QVariant value = index.data(kValueRole);
        // The "no results" row carries no value under this role, so it can never become a chip.
        if (!value.isValid()) return;
        onSuggestionSelected({value.toString(), index.data(kLabelRole).toString()});
    });
    connect(_listButton, &QToolButton::clicked, this, [this] {
        if (isSuggestionListOpen()) {
            closeSuggestionList();
            _field->clearFocus();
        } else {
            _field->setFocus();
            openSuggestionList();
        }
    });

    rebuildChips();
    refreshField();
}

TagInputWidget::~TagInputWidget() = default;

void TagInputWidget::setSuggestions(TagInputItems suggestions) { _parameters.suggestions = std::move(suggestions); }

QString TagInputWidget::valueOfTypedText(const QString& text) {
    QString value = text;
    // One dash for each blank, with nothing trimmed or joined: "a  b" with two blanks gives
    // "a--b".
    for (QChar& c : value)
        if (c.isSpace()) c = QLatin1Char('-');
    return value;
}

TagInputItems TagInputWidget::offeredSuggestions() const {
    // Trimmed for the comparison only, so " sky" still finds "Blue sky", and a text of nothing but
    // blanks filters nothing out.
    const QString typed = _field->text().trimmed();
    TagInputItems offered;
    for (const TagInputItem& item : _filteredSuggestions) {
        // Checked at each reading, because with an empty field _filteredSuggestions holds all
        // suggestions, the chosen ones included.
        if (hasValue(_tags, item.value)) continue;
        if (!typed.isEmpty() && !item.label.contains(typed, Qt::CaseInsensitive)) continue;
        offered << item;
    }
    return offered;
}

void TagInputWidget::onTextChanged(const QString& text) {
    if (text.isEmpty()) {
        _filteredSuggestions = _parameters.suggestions;
        refreshList();
        return;
    }
    _filteredSuggestions.clear();
    for (const TagInputItem& item : _parameters.suggestions) {
        const QString label = item.label.toLower();
        // Labels are compared here, without regard to case, while offeredSuggestions compares
        // values: a chip "Blue" also drops a suggestion "blue" that has another value.
        const bool chosen =
            std::any_of(_tags.begin(), _tags.end(), [&](const TagInputItem& t) { return t.label.toLower() == label; });
        if (!chosen) _filteredSuggestions << item;
    }
    // Exact comparison on purpose: "amoxicillin" is still offered beside "Amoxicillin".
    const bool exactLabel = std::any_of(_filteredSuggestions.begin(), _filteredSuggestions.end(),
                                        [&](const TagInputItem& i) { return i.label == text; });
    // The typed text becomes the first row: "blue sky" is offered under that label with the value
    // "blue-sky". A strict input never gets this row.
    if (!_parameters.strict && !exactLabel) _filteredSuggestions.prepend({valueOfTypedText(text), text});
    refreshList();
}

void TagInputWidget::onSuggestionSelected(const TagInputItem& item) {
    // Neither the limit nor a duplicate is checked here. The list leaves out chosen values and the
    // field hides at the limit, so a caller that does not go through the list must see to both.
    _tags << TagInputItem{item.value, item.label};
    _filteredSuggestions = _parameters.suggestions;
    closeSuggestionList();
    rebuildChips();
    refreshField();
    if (_parameters.onChanged) _parameters.onChanged(_tags);
    // Emptying the field runs onTextChanged("") through textChanged.
    _field->clear();
    // clear() signals nothing when the field was already empty, as after a pick from a list opened
    // with the button; this call resets the filter and the rows in that case too.
    onTextChanged(QString());
}

void TagInputWidget::removeTag(const TagInputItem& item) {
    // Copied first, since item may refer to an element of _tags, which removeIf moves or destroys
    // while it is still comparing.
    const QString value = item.value;
    _tags.removeIf([&](const TagInputItem& t) { return t.value == value; });
    rebuildChips();
    refreshField();
    if (_parameters.onChanged) _parameters.onChanged(_tags);
}

// Asks for the row's own hidden flag, not isVisible, which would be false as long as the whole
// control or its window is not on screen.
bool TagInputWidget::isFieldShown() const { return !_fieldRow->isHidden(); }

void TagInputWidget::openSuggestionList() {
    if (!isFieldShown()) return;
    // The rows must be in place before fitListToWindow measures the first of them, and the row
    // count must be set before complete() sizes and shows the popup.
    refreshList();
    fitListToWindow();
    _completer->complete(_field->rect());
}

void TagInputWidget::closeSuggestionList() { _completer->popup()->hide(); }

bool TagInputWidget::isSuggestionListOpen() const { return _completer->popup()->isVisible(); }

QAbstractItemView* TagInputWidget::suggestionList() const { return _completer->popup(); }

void TagInputWidget::rebuildChips() {
    for (TagChip* chip : _chips) {
        _chipLayout->removeWidget(chip);
        // Deletion waits for the event loop; hidden now, the old chip is not seen beside its
        // replacement.
        chip->hide();
        // A chip's own remove button may be what got us here.
        chip->deleteLater();
    }
    _chips.clear();
    for (const TagInputItem& tag : _tags) {
        // Left empty when the owner takes no taps, so that TagChip neither shows the hand cursor
        // nor accepts the press.
        std::function<void()> onTap;
        if (_parameters.onTagTap)
            onTap = [this, tag] {
                if (_parameters.onTagTap) _parameters.onTagTap(tag);
            };
        auto* chip = new TagChip(tag, [this, tag] { removeTag(tag); }, std::move(onTap), _chipBox);
        _chipLayout->addWidget(chip);
        _chips << chip;
    }
    const bool framed = !_tags.isEmpty();
    // The margin of 3 keeps the chips and the field clear of the frame that paintEvent draws;
    // without chips there is no frame and the field fills the control.
    layout()->setContentsMargins(framed ? 3 : 0, framed ? 3 : 0, framed ? 3 : 0, framed ? 3 : 0);
    _chipBox->setVisible(framed);
    update();
}

void TagInputWidget::refreshField() {
    // With a limit of 2 the field stays beside one chip and goes with the second; removing a chip
    // brings it back. The list is closed first, as it would otherwise stand under a field that is
    // gone.
    const bool below = _tags.size() < _parameters.limit;
    if (!below) closeSuggestionList();
    _fieldRow->setVisible(below);
    // The field's own border shows only while there is no frame of chips.
    _field->setStyleSheet(_tags.isEmpty()
                              ? QStringLiteral("QLineEdit { border: 1px solid #DCDCDC; border-radius: 4px; padding: 4px; }")
                              : QStringLiteral("QLineEdit { border: none; background: transparent; padding: 4px; }"));
}

void TagInputWidget::refreshList() {
    _listModel->clear();
    const TagInputItems offered = offeredSuggestions();
    for (const TagInputItem& item : offered) {
        auto* row = new QStandardItem(item.label);
        row->setData(item.value, kValueRole);
        row->setData(item.label, kLabelRole);
        row->setEditable(false);
        _listModel->appendRow(row);
    }
    // Besides telling the user, this row ensures that the model is never empty, so the popup has
    // something to show and fitListToWindow a row to measure.
    if (offered.isEmpty()) {
        auto* none = new QStandardItem(txt(QStringLiteral("noResultsFound")));
        none->setFlags(Qt::NoItemFlags);
        _listModel->appendRow(none);
    }
}

void TagInputWidget::fitListToWindow() {
    QAbstractItemView* list = _completer->popup();
    // sizeHintForRow gives -1 for a row it does not have; the lower bound of 1 keeps the division
    // below valid.
    const int rowHeight = qMax(1, list->sizeHintForRow(0));
    int room = kMaxListHeight;
    if (QWidget* w = window()) {
        const int fieldBottom = _field->mapTo(w, QPoint(0, _field->height())).y();
        // The list gets the space between the field and the window's bottom edge, at most
        // kMaxListHeight. In a window 600 high with the field ending at 400, 200 remain, which is
        // 6 rows of 30. With no space left, one row is still shown.
        room = qMin(room, qMax(rowHeight, w->height() - fieldBottom));
    }
    _completer->setMaxVisibleItems(qMax(1, room / rowHeight));
}

void TagInputWidget::paintEvent(QPaintEvent*) {
    if (_tags.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xFFDDDDDD), 1));
    p.setBrush(Theme::isDark() ? QColor(0xFF2C2C2C) : QColor(0xFFF9F9F9));
    // The inset of half a pixel puts the 1 pixel pen on pixel centres, so the line stays sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace kalvo

/*
 * Builds one settings row and keeps its edited text apart from its saved text. An edit in the text
 * box, line or choice box lands in _controller, and refresh() then shows Save and Cancel while
 * that differs from _savedValue. Save hands the text to the spec's onSave and makes it the new
 * saved value; Cancel sends the saved value back through setController(). The editor pointers that
 * do not fit the input type stay null, so the shared methods test them before use.
 */
#include "features/settings/settings_item.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/expander.h"
#include "common_widgets/icons.h"
#include "common_widgets/inputs/wheel_guard.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

constexpr int kContentWidth = 400;

QColor scopeColor(SettingsItem::Scope scope) {
    return scope == SettingsItem::Scope::app ? accentBlue().normal : accentTeal().normal;
}

}  // namespace

// The initialisers read _spec.value and not spec.value, since `spec` has been moved from by then.
// This relies on _spec being declared before _controller and _savedValue in the class.
SettingsItem::SettingsItem(Spec spec, QWidget* parent)
    : QWidget(parent), _spec(std::move(spec)), _controller(_spec.value), _savedValue(_spec.value) {
    setObjectName(_spec.id + QStringLiteral("_settingsItem"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 5, 10, 5);
    _expander = new Expander(Icons::icon(_spec.icon), _spec.title, this);
    _expander->setTrailing(buildAppliesToIndicator());
    outer->addWidget(_expander);

    auto* content = new QWidget;
    content->setObjectName(_spec.id + QStringLiteral("_content"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(14, 8, 14, 14);
    auto* column = new QWidget(content);
    column->setFixedWidth(kContentWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // No editor comes back for InputType::none; such a row has its description and, if given, the
    // extra control.
    if (QWidget* editor = buildEditor()) layout->addWidget(editor);
    auto* description = new QLabel(_spec.description, column);
    description->setObjectName(_spec.id + QStringLiteral("_description"));
    description->setWordWrap(true);
    QFont italic = description->font();
    italic.setItalic(true);
    description->setFont(italic);
    layout->addWidget(description);
    _buttons = buildSaveCancelButtons();
    layout->addWidget(_buttons);
    if (_spec.extra) layout->addWidget(_spec.extra);
    row->addWidget(column);
    row->addStretch(1);
    _expander->setContent(content);
    // Must come last: refresh() uses _buttons without a null test. It also selects the choice
    // box's first entry and hides the buttons, as both texts are still equal.
    refresh();
}

QString SettingsItem::appliesToText(Scope scope) {
    return txt(QStringLiteral("appliesTo")) + QStringLiteral(": ") +
           txt(scope == Scope::app ? QStringLiteral("all") : QStringLiteral("you")) + QStringLiteral(" ");
}

QLabel* SettingsItem::buildAppliesToIndicator() const {
    auto* badge = new QLabel(appliesToText(_spec.scope));
    badge->setObjectName(_spec.id + QStringLiteral("_appliesTo"));
    QColor tint = scopeColor(_spec.scope);
    QColor fill = tint;
    // The badge's background is its text colour at 15% opacity. HexArgb keeps that alpha in the
    // style sheet (#26 and then the colour); a plain name() would drop it.
    fill.setAlphaF(0.15);
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 3px; padding: 1px 4px; }")
                             .arg(tint.name(), fill.name(QColor::HexArgb)));
    QFont small = badge->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    badge->setFont(small);
    return badge;
}

QWidget* SettingsItem::buildEditor() {
    const QString textKey = _spec.id + QStringLiteral("_text_field");
    switch (_spec.inputType) {
        case InputType::text: {
            _textBox = new QPlainTextEdit;
            _textBox->setObjectName(textKey);
            _textBox->setPlaceholderText(_spec.title);
            _textBox->setPlainText(_controller);
            _textBox->setFixedHeight(80);
            // Connected after the first text is set. Otherwise setPlainText() would call refresh()
            // while _buttons is still null.
            connect(_textBox, &QPlainTextEdit::textChanged, this, [this] {
                _controller = _textBox->toPlainText();
                refresh();
            });
            return _textBox;
        }
        case InputType::multiline: {
            _lineBox = new QLineEdit;
            _lineBox->setObjectName(textKey);
            _lineBox->setPlaceholderText(_spec.title);
            _lineBox->setText(_controller);
            connect(_lineBox, &QLineEdit::textChanged, this, [this](const QString& text) {
                _controller = text;
                refresh();
            });
            return _lineBox;
        }
        case InputType::dropDown: {
            _combo = new QComboBox;
            _combo->setObjectName(_spec.id + QStringLiteral("_combo"));
            guardWheel(_combo);
            // The label is what the user sees; the value travels as item data, where refresh()
            // looks it up and the handler below reads it.
            for (const auto& [value, label] : _spec.options) _combo->addItem(label, value);
            // activated comes from the user's choice and not from setCurrentIndex() or addItem(),
            // so filling the box does not count as an edit.
            connect(_combo, &QComboBox::activated, this, [this](int index) {
                if (index < 0) return;
                _controller = _combo->itemData(index).toString();
                refresh();
            });
            return _combo;
        }
        case InputType::none:
            return nullptr;
    }
    return nullptr;
}

QWidget* SettingsItem::buildSaveCancelButtons() {
    auto* buttons = new QWidget;
    buttons->setObjectName(_spec.id + QStringLiteral("_saveCancel"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* save = new QPushButton(Icons::icon(QStringLiteral("save"), Theme::colors().accentText),
                                 txt(QStringLiteral("save")), buttons);
    save->setObjectName(_spec.id + QStringLiteral("_save"));
    applyButtonStyle(save, accentButtonStyle());
    auto* cancel = new QPushButton(Icons::icon(QStringLiteral("dismiss"), Qt::white), txt(QStringLiteral("cancel")),
                                   buttons);
    cancel->setObjectName(_spec.id + QStringLiteral("_cancel"));
    applyButtonStyle(cancel, greyButtonStyle());
    connect(save, &QPushButton::clicked, this, &SettingsItem::save);
    connect(cancel, &QPushButton::clicked, this, &SettingsItem::cancel);
    row->addWidget(save);
    row->addWidget(cancel);
    row->addStretch(1);
    return buttons;
}

// Puts a text into the row from code. The signals are blocked so that the editor's own handler
// does not run as well, and an editor already showing the text is left alone, because setting it
// again would move the cursor. The choice box is brought in line by refresh().
void SettingsItem::setController(const QString& text) {
    _controller = text;
    if (_textBox && _textBox->toPlainText() != text) {
        const QSignalBlocker block(_textBox);
        _textBox->setPlainText(text);
    }
    if (_lineBox && _lineBox->text() != text) {
        const QSignalBlocker block(_lineBox);
        _lineBox->setText(text);
    }
    refresh();
}

void SettingsItem::refresh() {
    if (_combo) {
        const QSignalBlocker block(_combo);
        // findData() gives -1 for a value that is not among the options, and the box then shows no
        // choice instead of a wrong one.
        _combo->setCurrentIndex(_combo->findData(_controller));
    }
    // Compares the texts, not whether something was typed: with "A" saved, "AB" brings the buttons
    // up and going back to "A" hides them.
    _buttons->setVisible(_controller != _savedValue);
}

void SettingsItem::save() {
    // Works on a copy, so the value remembered as saved is the one given to onSave, even if the
    // callback changes _controller. If onSave throws, the saved value stays as it was and the
    // buttons remain.
    const QString text = _controller;
    if (_spec.onSave) _spec.onSave(text);
    _savedValue = text;
    refresh();
}

void SettingsItem::cancel() { setController(_savedValue); }

}  // namespace kalvo

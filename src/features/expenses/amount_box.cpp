/*
 * Keeps a number and its text field in step. Typed text goes through numberOf to take, which
 * stores the number and calls the owner; the buttons and the field's step keys go through step,
 * which also rewrites the text. The typing path leaves the text alone, so a half-typed number
 * stays as the user wrote it.
 */
#include "features/expenses/amount_box.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <optional>

#include "common_widgets/icons.h"
#include "core/printed_form.h"

namespace kalvo {

namespace {

QToolButton* stepButton(const QString& icon, const QString& key, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(Icons::icon(icon));
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it is, so typing and the step keys go on working in
    // the field.
    button->setFocusPolicy(Qt::NoFocus);
    // A held button sends clicked again and again, and each one is a full step with its own report
    // to the owner.
    button->setAutoRepeat(true);
    return button;
}

}  // namespace

AmountBox::AmountBox(const QString& key, double value, std::function<void(double)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    _field = new QLineEdit(printNumber(value), this);
    _field->setObjectName(key);
    _field->setClearButtonEnabled(false);
    // Digits in the form the stored number prints in, whatever the language.
    _field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), _field));
    // Key presses go to the focused line edit, not to this widget, so the box has to watch them
    // there.
    _field->installEventFilter(this);
    // textEdited comes from the user's edits only, not from setText, so step does not come back
    // through here. With 5 stored, typing "-" yields no number and 5 stays.
    connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const std::optional<double> number = numberOf(text)) take(*number);
    });
    row->addWidget(_field, 1);
    _up = stepButton(QStringLiteral("chevronUp"), key + QStringLiteral("Up"), this);
    _down = stepButton(QStringLiteral("chevronDown"), key + QStringLiteral("Down"), this);
    connect(_up, &QToolButton::clicked, this, [this] { step(kSmallStep); });
    connect(_down, &QToolButton::clicked, this, [this] { step(-kSmallStep); });
    row->addWidget(_up);
    row->addWidget(_down);
}

std::optional<double> AmountBox::numberOf(const QString& text) {
    if (text.isEmpty()) return 0.0;
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

void AmountBox::step(double delta) {
    // Neither end is bounded: 12.5 less a large step gives 2.5, and 0 less a small step gives -1.
    // The owner is told before the field shows the new number.
    take(_value + delta);
    // Holds back the field's textChanged, since take has already reported this change.
    const QSignalBlocker quiet(_field);
    _field->setText(printNumber(_value));
}

void AmountBox::take(double value) {
    _value = value;
    if (_onChanged) _onChanged(value);
}

bool AmountBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            // Returning true ends the key press here, so the line edit does not handle it as well.
            case Qt::Key_Up: step(kSmallStep); return true;
            case Qt::Key_Down: step(-kSmallStep); return true;
            case Qt::Key_PageUp: step(kLargeStep); return true;
            case Qt::Key_PageDown: step(-kLargeStep); return true;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kalvo

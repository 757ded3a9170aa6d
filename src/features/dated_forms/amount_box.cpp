/*
 * Keeps one number in step with a text field that can be typed in, stepped by buttons or stepped
 * by keys. Typed text comes through the AmountField's callback straight to take, which stores the
 * number and tells the owner. Buttons and keys go through step, which calls take and then rewrites
 * the field, since there the text has to follow the number.
 */
#include "features/dated_forms/amount_box.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/inputs/amount_field.h"
#include "core/printed_form.h"
#include "features/dated_forms/record_form.h"

namespace kalvo {

namespace {

QToolButton* stepButton(const QString& icon, const QString& key, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(Icons::icon(icon));
    button->setAutoRaise(true);
    // A click on an arrow leaves the focus where it was, so typing and the step keys go on working
    // in the field.
    button->setFocusPolicy(Qt::NoFocus);
    // A held button emits clicked again and again, and each of these is a full step reported to
    // the owner.
    button->setAutoRepeat(true);
    return button;
}

}  // namespace

AmountBox::AmountBox(const QString& key, double value, std::function<void(double)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(record_form::kMessageGap);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    column->addLayout(row);
    _field = new QLineEdit(printNumber(value), this);
    _field->setObjectName(key);
    _field->setClearButtonEnabled(false);
    // A minus may be typed because stepping has no lower bound either: 0 stepped down gives -1.
    _reading = new AmountField(_field, typed_amount::Sign::allowed, [this](double number) { take(number); });
    _field->installEventFilter(this);
    row->addWidget(_field, 1);
    _up = stepButton(QStringLiteral("chevronUp"), key + QStringLiteral("Up"), this);
    _down = stepButton(QStringLiteral("chevronDown"), key + QStringLiteral("Down"), this);
    connect(_up, &QToolButton::clicked, this, [this] { step(kSmallStep); });
    connect(_down, &QToolButton::clicked, this, [this] { step(-kSmallStep); });
    row->addWidget(_up);
    row->addWidget(_down);
    column->addWidget(_reading->message());
}

QLabel* AmountBox::message() const { return _reading->message(); }

void AmountBox::step(double delta) {
    // The step counts from the stored number, not from the text: 12.5 stepped up becomes 13.5, and
    // the owner hears of it before the field shows it.
    take(_value + delta);
    _reading->showText(printNumber(_value));
}

void AmountBox::take(double value) {
    // Stored before the call, so an owner that asks for value() inside its callback gets the new
    // number.
    _value = value;
    if (_onChanged) _onChanged(value);
}

bool AmountBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        // Returning true consumes the key, so neither the field nor a widget around it, such as a
        // scroll area, acts on it too.
        switch (static_cast<QKeyEvent*>(event)->key()) {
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

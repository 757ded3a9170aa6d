#include "features/dated_forms/amount_box.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "common_widgets/icons.h"
#include "core/printed_form.h"
#include "features/dated_forms/record_form.h"

namespace kalvo {

namespace {

QToolButton* stepButton(const QString& icon, const QString& key, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(Icons::icon(icon));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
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
    // Digits, and either decimal separator whatever the language: a comma
    // must not be dropped, making 12,5 into 125.
    _field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*[.,]?[0-9]*")), _field));
    _field->installEventFilter(this);
    connect(_field, &QLineEdit::textEdited, this, &AmountBox::takeText);
    row->addWidget(_field, 1);
    _up = stepButton(QStringLiteral("chevronUp"), key + QStringLiteral("Up"), this);
    _down = stepButton(QStringLiteral("chevronDown"), key + QStringLiteral("Down"), this);
    connect(_up, &QToolButton::clicked, this, [this] { step(kSmallStep); });
    connect(_down, &QToolButton::clicked, this, [this] { step(-kSmallStep); });
    row->addWidget(_up);
    row->addWidget(_down);
    _message = record_form::message(QStringLiteral("amountNotANumber"));
    column->addWidget(_message);
}

std::optional<double> AmountBox::numberOf(const QString& text) {
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = QLocale::c().toDouble(plain, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

void AmountBox::takeText(const QString& text) {
    const std::optional<double> number = numberOf(text);
    _message->setVisible(!number);
    take(number.value_or(0));
}

void AmountBox::step(double delta) {
    take(_value + delta);
    const QSignalBlocker quiet(_field);
    _field->setText(printNumber(_value));
    _message->hide();
}

void AmountBox::take(double value) {
    _value = value;
    if (_onChanged) _onChanged(value);
}

bool AmountBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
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

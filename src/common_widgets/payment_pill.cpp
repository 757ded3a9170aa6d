#include "common_widgets/payment_pill.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kalvo {

PaymentPill::PaymentPill(const QColor& textColor, const QString& title, const QString& value,
                         std::optional<QColor> backgroundColor, QWidget* parent)
    : AcrylicSurface(parent), _textColor(textColor), _background(std::move(backgroundColor)) {
    setObjectName(QStringLiteral("paymentPill"));
    setRadius(5);
    if (_background) {
        setTint(*_background);
        setTintOpacity(1);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(6);
    // Colours and fonts set, not styled: every appointment card has two or
    // three pills, and a style sheet on each part costs more than the part.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, textColor);
    colours.setColor(QPalette::Window, textColor);
    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("paymentPillTitle"));
    _title->setPalette(colours);
    QFont emphasis = _title->font();
    emphasis.setBold(true);
    emphasis.setItalic(true);
    _title->setFont(emphasis);
    layout->addWidget(_title);
    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 12);
    divider->setPalette(colours);
    divider->setAutoFillBackground(true);
    layout->addWidget(divider);
    _value = new QLabel(value, this);
    _value->setObjectName(QStringLiteral("paymentPillValue"));
    _value->setPalette(colours);
    layout->addWidget(_value);
}

QString PaymentPill::title() const { return _title->text(); }
QString PaymentPill::value() const { return _value->text(); }

}  // namespace kalvo

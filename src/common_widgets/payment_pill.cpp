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
    const QString color = QStringLiteral("color: %1;").arg(textColor.name(QColor::HexArgb));
    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("paymentPillTitle"));
    _title->setStyleSheet(color + QStringLiteral(" font-weight: bold; font-style: italic;"));
    layout->addWidget(_title);
    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 12);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(textColor.name(QColor::HexArgb)));
    layout->addWidget(divider);
    _value = new QLabel(value, this);
    _value->setObjectName(QStringLiteral("paymentPillValue"));
    _value->setStyleSheet(color);
    layout->addWidget(_value);
}

QString PaymentPill::title() const { return _title->text(); }
QString PaymentPill::value() const { return _value->text(); }

}  // namespace kalvo

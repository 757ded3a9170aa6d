/*
 * Wraps a tinted tool button that opens a phone link for the number given at construction.
 */
#include "common_widgets/call_icon_button.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "common_widgets/icons.h"
#include "services/url_opener/url_opener.h"
#include "utils/colors.h"

namespace kalvo {

CallIconButton::CallIconButton(const QString& phoneNumber, QWidget* parent) : QWidget(parent), _number(phoneNumber) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Returns before the button is made, so button() is null for an empty number and callers have
    // to check it. The fixed zero size keeps the widget from taking up room in a row.
    if (_number.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    _button = new QToolButton(this);
    _button->setObjectName(QStringLiteral("callIconButton"));
    _button->setIcon(Icons::icon(QStringLiteral("phone"), accentGreen().normal));
    _button->setToolTip(_number);
    _button->setCursor(Qt::PointingHandCursor);
    QColor tint = accentGreen().normal;
    tint.setAlphaF(0.1f);
    // Each arg() replaces its marker in both rules, so hover shares the tint's red, green and blue
    // and differs just in its fixed opacity of 0.25.
    _button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(%1,%2,%3,%4); border: none; border-radius: 4px;"
                                          " padding: 4px; } QToolButton:hover { background: rgba(%1,%2,%3,0.25); }")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue())
                               .arg(tint.alphaF()));
    layout->addWidget(_button);
    connect(_button, &QToolButton::clicked, this, [this] { openExternalLink(telLink(_number)); });
}

}  // namespace kalvo

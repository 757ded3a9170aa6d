#include "features/accounts/icon_text_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace kalvo {

IconTextButton::IconTextButton(QWidget* parent) : QPushButton(parent) {}

void IconTextButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's places are already on screen left and right.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace kalvo

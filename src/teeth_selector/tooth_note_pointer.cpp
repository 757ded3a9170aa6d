/*
 * Draws a caret icon over a faint grey copy of itself. The setters only store a value and ask for
 * a repaint; paintEvent derives the icon, its shadow and their positions from those values each
 * time.
 */
#include "teeth_selector/tooth_note_pointer.h"

#include <QPainter>

#include "common_widgets/icons.h"

namespace kalvo {

namespace {
constexpr char16_t caretDown = 0xEECD;
constexpr char16_t caretUp = 0xEECC;
}  // namespace

ToothNotePointer::ToothNotePointer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Room for the shadow beyond the icon.
    setFixedSize(iconSize, iconSize + shadowOffset);
}

void ToothNotePointer::setPointsDown(bool down) {
    _down = down;
    update();
}

void ToothNotePointer::setColor(const QColor& color) {
    _color = color;
    update();
}

void ToothNotePointer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString name = Icons::nameFor(_down ? caretDown : caretUp);
    const qreal dpr = devicePixelRatioF();
    const QPixmap shadow = Icons::pixmap(name, iconSize, QColor(128, 128, 128, 40), dpr);
    const QPixmap icon = Icons::pixmap(name, iconSize, _color, dpr);
    // Pointing down, the icon sits at y = 0 and the shadow at 10; pointing up they swap, so both
    // fit the widget's height of 100.
    const int iconTop = _down ? 0 : shadowOffset;
    painter.drawPixmap(0, _down ? shadowOffset : 0, shadow);
    painter.drawPixmap(0, iconTop, icon);
}

}  // namespace kalvo

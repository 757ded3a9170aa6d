/*
 * Paints only the tint and focus outline of a flat button; its icon and label are child widgets
 * that the constructor places in a row. The base class handles pressing, while the focus, enter
 * and leave handlers keep the flags that painting reads. The action's callback is not connected
 * here, so whoever creates the button wires its click.
 */
#include "common_widgets/data_table/data_table_command_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFocusEvent>
#include <QPainter>

namespace kalvo {

DataTableCommandButton::DataTableCommandButton(const DataTableAction& action, QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not move focus to it, so clicking leaves the caret
    // where it was.
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 10, 4);
    layout->setSpacing(6);
    if (!action.icon.isNull()) {
        setIcon(action.icon);
        auto* icon = new QLabel(this);
        icon->setPixmap(action.icon.pixmap(16, 16));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon);
    }
    if (action.child) {
        // A builder that returns null leaves the button with its icon at most, since the title is
        // read only when no builder is given.
        _child = action.child(this);
        if (_child) layout->addWidget(_child);
    } else if (action.title) {
        setText(*action.title);
        auto* title = new QLabel(*action.title, this);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(title);
    }
}

void DataTableCommandButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_hovered || isDown()) {
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(isDown() ? 0.12 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(box, 4, 4);
    }
    if (hasFocus() && _keyboardFocus) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 4, 4);
    }
}

// Coming back by window activation clears the flag too, so the outline stays away until the next
// Tab.
void DataTableCommandButton::focusInEvent(QFocusEvent* event) {
    // Only keyboard focus is drawn; the window's first focus is not a choice.
    _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void DataTableCommandButton::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DataTableCommandButton::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace kalvo

// A turn of the mouse wheel over a widget as the window system delivers it:
// spontaneous, so a widget that ignores it passes it on to its parents.
#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace kalvo::test {

// `notches` > 0 turns the wheel towards the user (down the page).
inline void turnWheel(QWidget* target, int notches) {
    const QPointF at = QRectF(target->rect()).center();
    QWheelEvent turn(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    // As QTest sends input: sendEvent would mark it as not spontaneous.
    qApp->notify(target, &turn);
}

}  // namespace kalvo::test

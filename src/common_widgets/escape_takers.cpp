#include "common_widgets/escape_takers.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace kalvo::escape_takers {

namespace {

// Few at a time: a form's lists are made once per field. Widgets that are
// gone drop out at the next declaration.
QList<QPointer<QWidget>>& declared() {
    static QList<QPointer<QWidget>> widgets;
    return widgets;
}

}  // namespace

void declare(QWidget* widget) {
    if (!widget) return;
    QList<QPointer<QWidget>>& widgets = declared();
    widgets.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
    if (!widgets.contains(widget)) widgets.append(widget);
}

bool anyShown() {
    for (const QPointer<QWidget>& widget : declared())
        if (widget && widget->isVisible()) return true;
    return false;
}

}  // namespace kalvo::escape_takers

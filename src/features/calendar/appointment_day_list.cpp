/*
 * Fills a scroll area with a day's appointment tiles by building a whole new content widget at
 * each call and swapping it for the old one. The tiles belong to that widget, so pointers got from
 * an earlier look at the tiles end with the swap.
 */
#include "features/calendar/appointment_day_list.h"

#include <QFrame>
#include <QScrollBar>
#include <QVBoxLayout>

#include "features/calendar/appointment_calendar_tile.h"

namespace kalvo {

AppointmentDayList::AppointmentDayList(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("appointmentDayList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void AppointmentDayList::show(const QList<const Appointment*>& items,
                              const std::function<void(const Appointment&)>& onSelect) {
    const int scrolled = verticalScrollBar()->value();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(4);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(content);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
            column->addWidget(divider);
        }
        column->addWidget(new AppointmentCalendarTile(*items.at(i), onSelect, content));
    }
    column->addStretch(1);
    // Taken out first because setWidget would delete the old content at once; deleteLater keeps it
    // alive until control returns to the event loop, in case one of its own tiles led to this
    // call.
    if (QWidget* old = takeWidget()) old->deleteLater();
    setWidget(content);
    _content = content;
    // The bar bounds the value to its range.
    verticalScrollBar()->setValue(scrolled);
}

QList<AppointmentCalendarTile*> AppointmentDayList::tiles() const {
    return _content ? _content->findChildren<AppointmentCalendarTile*>(Qt::FindDirectChildrenOnly)
                    : QList<AppointmentCalendarTile*>();
}

}  // namespace kalvo

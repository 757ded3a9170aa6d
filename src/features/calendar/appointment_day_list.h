// The selected day's appointments as a scrolling list of tiles, in the
// order given (the store's, not by time), separated by dividers.
#pragma once

#include <QList>
#include <QScrollArea>
#include <functional>

#include "features/appointments/appointment.h"

namespace kalvo {

class AppointmentCalendarTile;

class AppointmentDayList : public QScrollArea {
    Q_OBJECT
public:
    explicit AppointmentDayList(QWidget* parent = nullptr);

    // Makes the tiles anew; the scroll position stays where it was.
    void show(const QList<const Appointment*>& items, const std::function<void(const Appointment&)>& onSelect);
    QList<AppointmentCalendarTile*> tiles() const;

private:
    QWidget* _content = nullptr;
};

}  // namespace kalvo

// A column of appointment cards, numbered from 1 in the order given, each
// but the last with the time to the next one under it. The patient's and
// the doctor's appointment lists share it; they differ in the sections
// they hide and in the words of the gap.
#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <functional>

#include "features/appointments/appointment.h"
#include "features/appointments/appointment_sections.h"

namespace kalvo {

class AppointmentCard;

// Whole days between two moments, whichever comes first: the difference
// cut toward zero (36 hours is 1 day).
qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to);

class AppointmentCardList : public QWidget {
    Q_OBJECT
public:
    // The text under a card, from the whole days to the next appointment.
    using GapText = std::function<QString(qint64 days)>;

    AppointmentCardList(const QList<Appointment>& appointments, const QList<AppointmentSections>& hiddenSections,
                        GapText gapText, QWidget* parent = nullptr);

    const QList<AppointmentCard*>& cards() const { return _cards; }

private:
    QList<AppointmentCard*> _cards;
};

}  // namespace kalvo

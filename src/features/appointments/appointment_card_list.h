// A column of appointment cards, numbered from 1 in the order given, each
// but the last with the time to the next one under it. The patient's and
// the doctor's appointment lists share it; they differ in the sections
// they hide and in the words of the gap. A long list shows its first cards
// at once and adds the others at the next turn of the event loop, so it is
// drawn without waiting for every card.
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

    // Cards made at once, about as many as a panel shows; the others
    // follow together at the next turn.
    static constexpr int kFirstCards = 6;

    AppointmentCardList(const QList<Appointment>& appointments, const QList<AppointmentSections>& hiddenSections,
                        GapText gapText, QWidget* parent = nullptr);

    // The cards made so far, in order.
    const QList<AppointmentCard*>& cards() const { return _cards; }
    // Whether every appointment has its card.
    bool isComplete() const { return _cards.size() == _appointments.size(); }

signals:
    void completed();

private:
    void addCards();

    QList<Appointment> _appointments;
    QList<AppointmentSections> _hidden;
    GapText _gapText;
    QList<AppointmentCard*> _cards;
};

}  // namespace kalvo

// AppointmentCardList: the cards of a patient's or a doctor's appointments,
// one per appointment in the order given, numbered from 1, each but the last
// with the gap to the next one under it in the caller's words. Giving it a
// new list keeps every card whose appointment, number and gap are unchanged,
// so a redraw after an unrelated change loses no focus or scrolling.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/appointments/appointment.h"
#include "features/appointments/appointment_sections.h"

class QVBoxLayout;

namespace kalvo {

class AppointmentCard;

class AppointmentCardList : public QWidget {
    Q_OBJECT
public:
    // The text under a card, given the whole days to the next appointment.
    using GapText = std::function<QString(qint64 days)>;

    AppointmentCardList(QList<AppointmentSections> hiddenSections, GapText gapText, QWidget* parent = nullptr);

    void setAppointments(const QList<Appointment>& appointments);

    // In list order.
    QList<AppointmentCard*> cards() const;
    // The gap text under each card but the last, in list order.
    QStringList gapTexts() const;

private:
    struct Shown {
        AppointmentCard* card;
        int ordinal;
        std::optional<QString> gap;
    };

    QList<AppointmentSections> _hidden;
    GapText _gapText;
    QVBoxLayout* _layout;
    QList<Shown> _shown;
};

}  // namespace kalvo

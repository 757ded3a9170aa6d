#include "features/appointments/appointment_card_list.h"

#include <QVBoxLayout>
#include <cstdlib>

#include "features/appointments/appointment_card.h"

namespace kalvo {

namespace {
constexpr qint64 kDayMs = 86'400'000;
}

qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to) {
    return std::llabs(from.msecsTo(to) / kDayMs);
}

AppointmentCardList::AppointmentCardList(const QList<Appointment>& appointments,
                                         const QList<AppointmentSections>& hiddenSections, GapText gapText,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("appointmentCardList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (qsizetype i = 0; i < appointments.size(); ++i) {
        std::optional<QString> gap;
        if (i + 1 < appointments.size() && gapText)
            gap = gapText(wholeDaysBetween(appointments.at(i).date, appointments.at(i + 1).date));
        auto* card = new AppointmentCard(appointments.at(i), hiddenSections, gap, int(i + 1), this);
        column->addWidget(card);
        _cards << card;
    }
}

}  // namespace kalvo

#include "features/appointments/appointment_card_list.h"

#include <QTimer>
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
    : QWidget(parent), _appointments(appointments), _hidden(hiddenSections), _gapText(std::move(gapText)) {
    setObjectName(QStringLiteral("appointmentCardList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    addCards();
}

void AppointmentCardList::addCards() {
    const qsizetype end = _cards.isEmpty() ? qMin<qsizetype>(kFirstCards, _appointments.size()) : _appointments.size();
    for (qsizetype i = _cards.size(); i < end; ++i) {
        std::optional<QString> gap;
        if (i + 1 < _appointments.size() && _gapText)
            gap = _gapText(wholeDaysBetween(_appointments.at(i).date, _appointments.at(i + 1).date));
        auto* card = new AppointmentCard(_appointments.at(i), _hidden, gap, int(i + 1), this);
        layout()->addWidget(card);
        _cards << card;
    }
    if (isComplete()) {
        emit completed();
        return;
    }
    // The rest after what is waiting to be drawn; gone with the list.
    QTimer::singleShot(0, this, &AppointmentCardList::addCards);
}

}  // namespace kalvo

#include "features/appointments/appointment_card_list.h"

#include <QVBoxLayout>
#include <algorithm>

#include "features/appointments/appointment_card.h"
#include "features/appointments/appointment_list.h"

namespace kalvo {

AppointmentCardList::AppointmentCardList(QList<AppointmentSections> hiddenSections, GapText gapText, QWidget* parent)
    : QWidget(parent), _hidden(std::move(hiddenSections)), _gapText(std::move(gapText)) {
    setObjectName(QStringLiteral("appointmentCardList"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(8);
}

void AppointmentCardList::setAppointments(const QList<Appointment>& appointments) {
    QList<Shown> old = std::move(_shown);
    _shown.clear();
    for (qsizetype i = 0; i < appointments.size(); ++i) {
        const Appointment& a = appointments[i];
        const int ordinal = static_cast<int>(i) + 1;
        std::optional<QString> gap;
        if (i + 1 < appointments.size() && _gapText) gap = _gapText(wholeDaysApart(a.date, appointments[i + 1].date));
        auto same = std::find_if(old.begin(), old.end(), [&](const Shown& s) {
            return s.ordinal == ordinal && s.gap == gap && s.card->appointment() == a;
        });
        if (same != old.end()) {
            _shown << *same;
            old.erase(same);
        } else {
            _shown << Shown{new AppointmentCard(a, _hidden, gap, ordinal, this), ordinal, gap};
        }
    }
    // A card may be the sender of what led here (its done box): delete later.
    for (const Shown& s : std::as_const(old)) {
        s.card->hide();
        s.card->deleteLater();
    }
    for (const Shown& s : std::as_const(_shown)) _layout->removeWidget(s.card);
    for (const Shown& s : std::as_const(_shown)) {
        _layout->addWidget(s.card);
        s.card->show();
    }
}

QList<AppointmentCard*> AppointmentCardList::cards() const {
    QList<AppointmentCard*> out;
    for (const Shown& s : _shown) out << s.card;
    return out;
}

QStringList AppointmentCardList::gapTexts() const {
    QStringList out;
    for (const Shown& s : _shown)
        if (s.gap) out << *s.gap;
    return out;
}

}  // namespace kalvo

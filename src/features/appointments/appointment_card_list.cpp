#include "features/appointments/appointment_card_list.h"

#include <QTimer>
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

AppointmentCardList::AppointmentCardList(const QList<Appointment>& appointments,
                                         QList<AppointmentSections> hiddenSections, GapText gapText, QWidget* parent)
    : AppointmentCardList(std::move(hiddenSections), std::move(gapText), parent) {
    setAppointments(appointments);
}

void AppointmentCardList::setAppointments(const QList<Appointment>& appointments) {
    ++_generation;
    _appointments = appointments;
    _spare << _shown;
    _shown.clear();
    for (const Shown& s : std::as_const(_spare)) {
        _layout->removeWidget(s.card);
        s.card->hide();
    }
    addCards(true);
}

void AppointmentCardList::addCards(bool limited) {
    int made = 0;
    for (qsizetype i = _shown.size(); i < _appointments.size(); ++i) {
        const Appointment& a = _appointments[i];
        const int ordinal = int(i) + 1;
        std::optional<QString> gap;
        if (i + 1 < _appointments.size() && _gapText) gap = _gapText(wholeDaysApart(a.date, _appointments[i + 1].date));
        auto same = std::find_if(_spare.begin(), _spare.end(), [&](const Shown& s) {
            return s.ordinal == ordinal && s.gap == gap && s.card->appointment() == a;
        });
        if (same != _spare.end()) {
            _shown << *same;
            _spare.erase(same);
        } else {
            if (limited && made == kFirstCards) break;
            _shown << Shown{new AppointmentCard(a, _hidden, gap, ordinal, this), ordinal, gap};
            ++made;
        }
        _layout->addWidget(_shown.last().card);
        _shown.last().card->show();
    }
    if (!isComplete()) {
        // The rest after what is waiting to be drawn; gone with the list.
        QTimer::singleShot(0, this, [this, generation = _generation] {
            if (generation == _generation) addCards(false);
        });
        return;
    }
    // A card may be the sender of what led here (its done box): delete later.
    for (const Shown& s : std::as_const(_spare)) s.card->deleteLater();
    _spare.clear();
    emit completed();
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

#include "features/appointments/appointment_card_list.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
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
        // The rest after what is waiting to be drawn (and laid out, to tell
        // how far the view reaches); gone with the list.
        QTimer::singleShot(0, this, [this, generation = _generation] {
            if (generation == _generation) addCardsNearView();
        });
        return;
    }
    // A card may be the sender of what led here (its done box): delete later.
    for (const Shown& s : std::as_const(_spare)) s.card->deleteLater();
    _spare.clear();
    emit completed();
}

void AppointmentCardList::followScrollArea() {
    QScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
    if (area == _scrollArea) return;
    if (_scrollArea) {
        _scrollArea->verticalScrollBar()->disconnect(this);
        _scrollArea->viewport()->removeEventFilter(this);
    }
    _scrollArea = area;
    if (!area) return;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { addCardsNearView(); });
    area->viewport()->installEventFilter(this);
}

bool AppointmentCardList::viewNearsEnd() const {
    QWidget* view = _scrollArea->viewport();
    if (!view->isVisible() || !isVisible()) return false;
    // Where the last card made ends, in the view, as the list is laid out
    // at its width.
    const int top = mapTo(view, QPoint(0, 0)).y();
    const int end = top + _layout->totalHeightForWidth(width());
    return end < 2 * view->height();
}

void AppointmentCardList::addCardsNearView() {
    followScrollArea();
    if (!_scrollArea) {
        if (!isComplete()) addCards(false);
        return;
    }
    while (!isComplete() && viewNearsEnd()) addCards(true);
}

void AppointmentCardList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!isComplete()) QTimer::singleShot(0, this, [this] { addCardsNearView(); });
}

bool AppointmentCardList::eventFilter(QObject* watched, QEvent* event) {
    if (_scrollArea && watched == _scrollArea->viewport() && event->type() == QEvent::Resize && !isComplete())
        QTimer::singleShot(0, this, [this] { addCardsNearView(); });
    return QWidget::eventFilter(watched, event);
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

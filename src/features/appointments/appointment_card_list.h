// AppointmentCardList: the cards of a patient's or a doctor's appointments,
// one per appointment in the order given, numbered from 1, each but the last
// with the gap to the next one under it in the caller's words. The two lists
// differ in the sections they hide and in the words of the gap.
//
// Giving it a new list keeps every card whose appointment, number and gap are
// unchanged, so a redraw after an unrelated change loses no focus or
// scrolling. A long list makes its first new cards at once; inside a scroll
// area the others are made as the view comes within a screenful of the last
// card made, elsewhere all at the next turn of the event loop, so it is
// drawn without waiting for every card. Tab goes through the cards in list
// order however late each was made.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/appointments/appointment.h"
#include "features/appointments/appointment_sections.h"

class QLayout;
class QScrollArea;

namespace kalvo {

class AppointmentCard;

class AppointmentCardList : public QWidget {
    Q_OBJECT
public:
    // The text under a card, given the whole days to the next appointment.
    using GapText = std::function<QString(qint64 days)>;

    // New cards made at once, about as many as a panel shows; the others
    // follow as many at a time when scrolled near, or together at the next
    // turn outside a scroll area.
    static constexpr int kFirstCards = 6;

    AppointmentCardList(QList<AppointmentSections> hiddenSections, GapText gapText, QWidget* parent = nullptr);
    AppointmentCardList(const QList<Appointment>& appointments, QList<AppointmentSections> hiddenSections,
                        GapText gapText, QWidget* parent = nullptr);

    void setAppointments(const QList<Appointment>& appointments);

    // The cards shown so far, in list order.
    QList<AppointmentCard*> cards() const;
    // The gap text under each card shown but the last, in list order.
    QStringList gapTexts() const;
    // Whether every appointment has its card.
    bool isComplete() const { return _shown.size() == _appointments.size(); }

signals:
    // Every appointment of the list has its card.
    void completed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Column;

    struct Shown {
        AppointmentCard* card;
        int ordinal;
        std::optional<QString> gap;
    };

    // Shows the cards from the first one missing on, reusing spare ones and
    // making at most kFirstCards new ones when `limited`.
    void addCards(bool limited);
    // Makes the cards that come within a screenful of the view of the
    // scroll area around the list; all of them outside one.
    void addCardsNearView();
    void followScrollArea();
    // Whether the scroll area's view reaches within a screenful of the end
    // of the last card made.
    bool viewNearsEnd() const;
    // Puts the tab stops of the cards one card after the other, in list
    // order, right after the last stop before the list. Cards already put
    // there keep their places: only those made since are put after them.
    void orderTabStops();

    QList<AppointmentSections> _hidden;
    GapText _gapText;
    QLayout* _layout;
    QList<Appointment> _appointments;
    QList<Shown> _shown;
    // Cards of the previous list not (yet) given a place in this one.
    QList<Shown> _spare;
    // Counts the lists given, so a pending turn of an older one does nothing.
    int _generation = 0;
    QPointer<QScrollArea> _scrollArea;
    // How many of the first cards shown have their stops in place, and the
    // last stop they end with (or the one before the list).
    qsizetype _tabOrdered = 0;
    QPointer<QWidget> _lastTabStop;
};

}  // namespace kalvo

// WeekAgendaCalendar: appointments laid out on a calendar grid (a week, two
// weeks or a month) above the selected day, shown as an hour timeline or a
// list. The user picks a day in the grid or swipes the day area to the
// day before or after, hides appointments by status with three chips,
// moves the split between grid and day with a drag, and asks for a new
// appointment on the selected day. The creator hands in the appointments
// and the actions that open, add and save them; the view keeps only how it
// shows them, across every new set of inputs, for as long as it lives.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "common_widgets/calendar_grid/calendar_page.h"
#include "core/pending.h"
#include "features/appointments/appointment.h"
#include "features/calendar/agenda_grid_delegate.h"
#include "features/calendar/appointment_status.h"
#include "features/calendar/calendar_day_index.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace kalvo {

class AgendaDivider;
class AppointmentDayList;
class CalendarGrid;
class SelectedDayTitleBar;
class TimelineView;

struct WeekAgendaCalendarState {
    CalendarFormat gridFormat = CalendarFormat::week;
    // Local; only its day counts, its time of day stays as it came.
    QDateTime selectedDate;
    // The middle of the days the grid reaches.
    QDateTime openedAt;
    bool showTimeline = true;
    bool showUpcoming = true;
    bool showCompleted = true;
    bool showMissed = true;
    // The grid's share of the height under the filter row.
    double calendarHeightRatio = 0.35;
    bool isDraggingDivider = false;

    StatusFilter filter() const { return {showUpcoming, showCompleted, showMissed}; }
};

struct WeekAgendaInputs {
    // The appointments of each day, in the order the day list shows them;
    // they outlive the calendar. None without appointments.
    const CalendarDays* days = nullptr;
    // Shown at the end of the command bar; the calendar takes them over.
    QList<QWidget*> extraActions;
    Qt::DayOfWeek startingDay = Qt::Monday;
    // Milliseconds since the epoch; read when the view is made only.
    qint64 initialDate = 0;
    std::function<void(const QDateTime&)> onAdd;
    // Saves an appointment the timeline changed; a failure is shown.
    std::function<Pending<void>(const Appointment&)> onUpdate;
    std::function<void(const Appointment&)> onSelect;
};

class WeekAgendaCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinimumRatio = 0.2;
    static constexpr double kMaximumRatio = 0.7;
    static constexpr int kDayAreaShortfall = 40;
    static constexpr int kRangeDays = 9999;

    explicit WeekAgendaCalendar(WeekAgendaInputs inputs, QWidget* parent = nullptr);
    ~WeekAgendaCalendar() override;

    // New inputs, the same state.
    void setInputs(WeekAgendaInputs inputs);
    const WeekAgendaCalendarState& state() const { return _state; }

    // Equal year, month and day, each read in the form the value carries.
    static bool isSameDay(const QDateTime& a, const QDateTime& b);
    // Every item of the day, in the items' order, whatever the filter.
    QList<const Appointment*> itemsForDay(QDate day) const { return _inputs.days->on(day); }
    bool matchesActiveFilters(const Appointment& appointment) const;
    // The selected day's items that pass the filter, in the items' order.
    QList<const Appointment*> itemsForSelectedDay() const;

    // What the controls do; each changes one field and rebuilds.
    void pickDay(QDate day);
    void stepDay(int days);
    void goToToday();
    void setFormat(CalendarFormat format);
    void setShowTimeline(bool on);
    void setShowUpcoming(bool on);
    void setShowCompleted(bool on);
    void setShowMissed(bool on);
    void dragDivider(qreal dy);
    void endDividerDrag();
    void add();

    // The height shared by grid, divider and day area.
    int splitHeight() const;
    int dayAreaHeight() const;

    CalendarGrid* grid() const { return _grid; }
    SelectedDayTitleBar* titleBar() const { return _titleBar; }
    // The day area's pages, each made when first shown or asked for.
    TimelineView* timeline() const;
    AppointmentDayList* dayList() const;
    QWidget* emptyMessage() const;
    // What the day area shows now: the empty message, the timeline or the list.
    QWidget* dayBody() const;
    QWidget* dayArea() const { return _dayArea; }
    QPushButton* addButton() const { return _add; }
    QToolButton* timelineButton() const { return _timelineButton; }
    QToolButton* listButton() const { return _listButton; }
    QPushButton* chip(AppointmentStatus status) const;
    QPushButton* todayButton() const { return _todayButton; }
    QLabel* monthTitle() const { return _monthTitle; }
    AgendaDivider* divider() const { return _divider; }
    // The grid, the divider and the day area together, under the bars.
    QWidget* body() const;

    // Refreshes everything from the state and the inputs.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Split;
    QWidget* makeCommandBar();
    QWidget* makeFiltersAndLegend();
    QWidget* makeHeaderTitle();
    void refreshHeaderTitle();
    void layoutSplit();
    void submit(const Appointment& appointment);

    WeekAgendaInputs _inputs;
    WeekAgendaCalendarState _state;
    AgendaGridDelegate _delegate;
    QWidget* _commandBar = nullptr;
    QWidget* _extraBox = nullptr;
    QPushButton* _add = nullptr;
    QToolButton* _timelineButton = nullptr;
    QToolButton* _listButton = nullptr;
    QPushButton* _upcomingChip = nullptr;
    QPushButton* _completedChip = nullptr;
    QPushButton* _missedChip = nullptr;
    Split* _split = nullptr;
    QScrollArea* _gridArea = nullptr;
    CalendarGrid* _grid = nullptr;
    QLabel* _monthTitle = nullptr;
    QPushButton* _todayButton = nullptr;
    AgendaDivider* _divider = nullptr;
    QWidget* _dayArea = nullptr;
    SelectedDayTitleBar* _titleBar = nullptr;
    QStackedWidget* _dayPages = nullptr;
    mutable QWidget* _empty = nullptr;
    mutable TimelineView* _timeline = nullptr;
    mutable AppointmentDayList* _list = nullptr;
    // The colours last styled into the add and today buttons.
    QColor _addColour;
    QColor _todayColour;
};

}  // namespace kalvo

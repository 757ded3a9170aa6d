/*
 * Assembles the calendar page: a command bar, filter chips with a legend, and below them the month
 * or week grid, a divider and the selected day's area. _state holds what the user has chosen and
 * _inputs what the owner supplies. Picks, filters and view changes alter _state and call rebuild,
 * which pushes state and inputs into the widgets again; dragging the divider changes only the
 * ratio and calls layoutSplit. Changed appointments leave through submit, and the page shows them
 * once setInputs brings new data.
 */
#include "features/calendar/week_agenda_calendar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/calendar_grid/calendar_grid.h"
#include "common_widgets/dialogs/save_error_dialog.h"
#include "common_widgets/filled_label.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "common_widgets/plain_label.h"
#include "common_widgets/swipe_detector.h"
#include "common_widgets/theme.h"
#include "features/calendar/agenda_divider.h"
#include "features/calendar/appointment_day_list.h"
#include "features/calendar/empty_day_message.h"
#include "features/calendar/selected_day_title_bar.h"
#include "features/calendar/timeline_view.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "utils/clock.h"
#include "utils/colors.h"

namespace kalvo {

// The part under the filter row, shared out by hand between the grid, the
// divider and the day area whenever its height or the split changes.
class WeekAgendaCalendar::Split : public QWidget {
public:
    Split(WeekAgendaCalendar* calendar, QWidget* parent) : QWidget(parent), _calendar(calendar) {}

protected:
    // The split's height can change while the calendar's own does not, for instance when the
    // filter chips wrap onto another row, so it reports its own resizing.
    void resizeEvent(QResizeEvent*) override { _calendar->layoutSplit(); }

private:
    WeekAgendaCalendar* _calendar;
};

namespace {

// The command bar's translucent surface, painted: a style sheet on the bar
// would style every control in it too, the doctor box among them.
class CommandBar : public QFrame {
public:
    explicit CommandBar(QWidget* parent) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Read at each paint, so the bar takes up a changed theme colour the next time it is
        // drawn.
        QColor acrylic = Theme::colors().acrylicTint;
        acrylic.setAlphaF(0.6f);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, acrylic);
    }
};

// Stands in when the inputs bring no index, so that _inputs.days can be dereferenced without a
// check. It is static, so a pointer to it stays valid.
const CalendarDays& noDays() {
    static const CalendarDayIndex none;
    return none;
}

// A thin line in a faint colour, filled from its palette.
QWidget* faintLine(QWidget* parent, const QColor& colour) {
    auto* line = new QFrame(parent);
    line->setFixedSize(1, 18);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, colour);
    line->setPalette(colours);
    line->setAutoFillBackground(true);
    return line;
}

QString chipStyle(const QColor& colour) {
    // The tint has to be written with its alpha, as the plain name() leaves it out: 18 percent
    // opacity becomes 2e, the first two digits of the checked background.
    QColor tint = colour;
    tint.setAlphaF(0.18f);
    return QStringLiteral(
               "QPushButton { border: 1px solid %1; border-radius: 13px; padding: 3px 12px; color: %1; background: "
               "transparent; }"
               "QPushButton:checked { background: %2; font-weight: 600; }")
        .arg(colour.name(), tint.name(QColor::HexArgb));
}

QWidget* legendEntry(const QColor& colour, const QString& text, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* dot = new FilledLabel(QString(), entry);
    dot->setFixedSize(10, 10);
    dot->setFill(colour, 5);
    row->addWidget(dot);
    row->addWidget(new PlainLabel(text, entry));
    return entry;
}

void styleToggle(QToolButton* button, bool active, const QColor& colour, const QString& icon) {
    // The active button wears the selected weekday's colour, which can change while the button
    // stays active. Colour and active state are therefore remembered in two properties and
    // compared separately.
    const QColor shown = active ? colour : QColor(0xFF323130);
    // A rebuild comes at every pick of a day: only a change is styled anew.
    if (button->property("shownColour").value<QColor>() != shown) {
        button->setIcon(Icons::icon(icon, shown));
        button->setProperty("shownColour", shown);
    }
    const QVariant wasActive = button->property("active");
    // isValid() tells a button that was never styled from one styled as inactive. Without it, a
    // new button that starts inactive would compare equal to false and never get its style sheet.
    if (wasActive.isValid() && wasActive.toBool() == active) return;
    button->setProperty("active", active);
    button->setStyleSheet(active ? QStringLiteral("QToolButton { background: white; border-radius: 4px; padding: 4px; }")
                                 : QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"));
}

}  // namespace

WeekAgendaCalendar::WeekAgendaCalendar(WeekAgendaInputs inputs, QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("weekAgendaCalendar"));
    // Stays fixed for the life of the widget: rebuild counts the grid's range from this day, so
    // the range does not shift at midnight or when another day is picked.
    _state.openedAt = clock::now();
    // The time of day matters as well as the date: pickDay and stepDay carry it over to the next
    // day selected, and add() hands it on.
    _state.selectedDate = QDateTime::fromMSecsSinceEpoch(_inputs.initialDate);
    if (!_inputs.days) _inputs.days = &noDays();
    _delegate.setIndex(_inputs.days);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeCommandBar());
    column->addWidget(makeFiltersAndLegend());

    _split = new Split(this, this);
    column->addWidget(_split, 1);
    _gridArea = new QScrollArea(_split);
    _gridArea->setObjectName(QStringLiteral("calendarGridArea"));
    _gridArea->setWidgetResizable(true);
    _gridArea->setFrameShape(QFrame::NoFrame);
    _gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent down to the grid, as a style sheet's transparent
    // background would make it, without styling every control of the grid.
    // The surfaces only: the grid's buttons (the format button) keep the
    // theme's button colours, under which their labels read.
    QPalette clear = _gridArea->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        clear.setBrush(role, Qt::transparent);
    _gridArea->setPalette(clear);
    _grid = new CalendarGrid;
    _grid->setFormats({{CalendarFormat::twoWeeks, txt(QStringLiteral("twoWeeksAbbr")), 60},
                       {CalendarFormat::month, txt(QStringLiteral("monthAbbr")), 44},
                       {CalendarFormat::week, txt(QStringLiteral("weekAbbr")), 60}});
    _grid->setDelegate(&_delegate);
    _grid->setHeaderTitle(makeHeaderTitle());
    _gridArea->setWidget(_grid);
    connect(_grid, &CalendarGrid::dayPicked, this, &WeekAgendaCalendar::pickDay);
    connect(_grid, &CalendarGrid::formatChanged, this, &WeekAgendaCalendar::setFormat);
    // Turning the grid's page changes the focused day but not the selected one, so only the title
    // is refreshed. The connection comes after makeHeaderTitle, because refreshHeaderTitle uses
    // the label and the button made there without a check.
    connect(_grid, &CalendarGrid::focusedDayChanged, this, [this] { refreshHeaderTitle(); });

    _divider = new AgendaDivider([this](qreal dy) { dragDivider(dy); }, [this] { endDividerDrag(); }, _split);

    auto* day = new QWidget;
    auto* dayColumn = new QVBoxLayout(day);
    dayColumn->setContentsMargins(0, 0, 0, 0);
    dayColumn->setSpacing(4);
    _titleBar = new SelectedDayTitleBar(day);
    dayColumn->addWidget(_titleBar);
    // The empty message, the timeline and the list are made when first shown.
    _dayPages = new QStackedWidget(day);
    dayColumn->addWidget(_dayPages, 1);
    // The same directions in right-to-left languages: a swipe to the right
    // goes back a day.
    _dayArea = new SwipeDetector(day, [this] { stepDay(-1); }, [this] { stepDay(1); }, _split);
    _dayArea->setObjectName(QStringLiteral("calendarDayArea"));
    // Has to come last, as it uses the grid, the title bar, the divider and the day pages without
    // checking that they exist.
    rebuild();
}

WeekAgendaCalendar::~WeekAgendaCalendar() = default;

QWidget* WeekAgendaCalendar::makeCommandBar() {
    _commandBar = new CommandBar(this);
    _commandBar->setObjectName(QStringLiteral("calendarCommandBar"));
    auto* row = new QHBoxLayout(_commandBar);
    row->setContentsMargins(8, 6, 8, 6);
    _add = new QPushButton(txt(QStringLiteral("add")), _commandBar);
    _add->setObjectName(QStringLiteral("calendarAdd"));
    _add->setIcon(Icons::icon(QStringLiteral("add"), Qt::white));
    connect(_add, &QPushButton::clicked, this, &WeekAgendaCalendar::add);
    row->addWidget(_add);
    _timelineButton = new QToolButton(_commandBar);
    _timelineButton->setObjectName(QStringLiteral("calendarTimelineView"));
    _timelineButton->setToolTip(QStringLiteral("Timeline"));
    connect(_timelineButton, &QToolButton::clicked, this, [this] { setShowTimeline(true); });
    _listButton = new QToolButton(_commandBar);
    _listButton->setObjectName(QStringLiteral("calendarListView"));
    connect(_listButton, &QToolButton::clicked, this, [this] { setShowTimeline(false); });
    row->addWidget(_timelineButton);
    row->addWidget(_listButton);
    row->addStretch(1);
    // The owner's widgets get a box of their own, so setInputs can exchange them without touching
    // the bar's own buttons. Adding them to its layout makes the box their parent, and they are
    // deleted with it unless setInputs drops them earlier.
    _extraBox = new QWidget(_commandBar);
    auto* extras = new QHBoxLayout(_extraBox);
    extras->setContentsMargins(0, 0, 0, 0);
    extras->setSpacing(0);
    for (QWidget* w : std::as_const(_inputs.extraActions)) extras->addWidget(w);
    row->addWidget(_extraBox);
    return _commandBar;
}

QWidget* WeekAgendaCalendar::makeFiltersAndLegend() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 8, 0);
    auto* chips = new QWidget(box);
    auto* chipFlow = new FlowLayout(chips, 6, 4);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    auto chip = [&](AppointmentStatus status, void (WeekAgendaCalendar::*set)(bool)) {
        auto* c = new QPushButton(txt(statusTextKey(status)), chips);
        c->setObjectName(QStringLiteral("calendarChip_") + statusTextKey(status));
        c->setCheckable(true);
        // Checked before the signal is connected. The other way round, this would run a setter and
        // with it rebuild, while the constructor has yet to make the grid and the day area.
        c->setChecked(true);
        c->setStyleSheet(chipStyle(Theme::readableText(statusColor(status))));
        connect(c, &QPushButton::toggled, this, [this, set](bool on) { (this->*set)(on); });
        chipFlow->addWidget(c);
        return c;
    };
    _upcomingChip = chip(AppointmentStatus::upcoming, &WeekAgendaCalendar::setShowUpcoming);
    _completedChip = chip(AppointmentStatus::completed, &WeekAgendaCalendar::setShowCompleted);
    _missedChip = chip(AppointmentStatus::missed, &WeekAgendaCalendar::setShowMissed);
    row->addWidget(chips, 1);
    auto* legend = new QWidget(box);
    legend->setObjectName(QStringLiteral("calendarLegend"));
    auto* legendFlow = new FlowLayout(legend, 10, 4);
    legendFlow->setContentsMargins(0, 0, 0, 0);
    // Pending has a place in the legend but no chip, which is why chip() answers nullptr for it.
    for (AppointmentStatus s : {AppointmentStatus::upcoming, AppointmentStatus::completed, AppointmentStatus::missed,
                                AppointmentStatus::pending})
        legendFlow->addWidget(legendEntry(statusColor(s), txt(statusTextKey(s)), legend));
    row->addWidget(legend);
    return box;
}

QWidget* WeekAgendaCalendar::makeHeaderTitle() {
    auto* title = new QWidget;
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(4, 0, 4, 0);
    _monthTitle = new PlainLabel(title);
    _monthTitle->setObjectName(QStringLiteral("calendarMonthTitle"));
    QFont bold = _monthTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    _monthTitle->setFont(bold);
    row->addStretch(1);
    row->addWidget(_monthTitle);
    row->addWidget(faintLine(title, QColor(128, 128, 128, 120)));
    _todayButton = new QPushButton(Icons::icon(QStringLiteral("calendar")), txt(QStringLiteral("today")), title);
    _todayButton->setObjectName(QStringLiteral("calendarToday"));
    connect(_todayButton, &QPushButton::clicked, this, &WeekAgendaCalendar::goToToday);
    row->addWidget(_todayButton);
    row->addStretch(1);
    return title;
}

void WeekAgendaCalendar::refreshHeaderTitle() {
    const QDate focused = _grid->focusedDay();
    // Only month and year are printed. Noon serves as the time because some time zones move their
    // clocks at midnight, and 00:00 does not exist there on such a day.
    _monthTitle->setText(formatDatePattern(QDateTime(focused, QTime(12, 0)), QStringLiteral("MMMM yyyy")));
    const QDate today = clock::now().date();
    // The button leads to today, so it takes today's weekday colour, not the selected day's as the
    // add button does.
    const QColor frame = weekdayColor(today);
    // Styled anew only when the day, and with it the colour, changes.
    if (frame != _todayColour) {
        _todayColour = frame;
        _todayButton->setStyleSheet(
            QStringLiteral("QPushButton { border: 1.5px solid %1; border-radius: 4px; padding: 2px 8px; }").arg(frame.name()));
    }
    // Compared with the focused day, not the selected one, so the button also appears when today
    // is selected but the grid has been turned to another page.
    _todayButton->setVisible(focused != today);
}

void WeekAgendaCalendar::setInputs(WeekAgendaInputs inputs) {
    QList<QWidget*> extras = std::move(inputs.extraActions);
    WeekAgendaInputs previous = std::move(_inputs);
    _inputs = std::move(inputs);
    // The old widgets stay on record until the comparison below has settled which of them remain.
    _inputs.extraActions = previous.extraActions;
    // Going from A, B to B, C deletes A and adds B and C in that order; B, already in the layout,
    // is moved to the end and not doubled. The same list again leaves the box alone. A widget left
    // out of the new list is deleted, so the owner must not use it afterwards.
    if (extras != previous.extraActions) {
        for (QWidget* w : std::as_const(previous.extraActions))
            if (!extras.contains(w)) w->deleteLater();
        for (QWidget* w : std::as_const(extras)) _extraBox->layout()->addWidget(w);
        _inputs.extraActions = extras;
    }
    if (!_inputs.days) _inputs.days = &noDays();
    // The index is held by pointer, here and in the delegate, so the owner has to keep it alive
    // until other inputs are set.
    _delegate.setIndex(_inputs.days);
    // An existing timeline holds the callbacks it was made with and has to be given the new ones.
    // The list needs no such step, as rebuild passes it onSelect each time.
    if (_timeline) _timeline->setActions(_inputs.onSelect, [this](const Appointment& a) { submit(a); });
    rebuild();
}

bool WeekAgendaCalendar::isSameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

bool WeekAgendaCalendar::matchesActiveFilters(const Appointment& appointment) const {
    return _state.filter().passes(appointment, clock::nowMs());
}

QList<const Appointment*> WeekAgendaCalendar::itemsForSelectedDay() const {
    const StatusFilter filter = _state.filter();
    // Read once before the loop, so that all of the day's appointments are judged at the same
    // moment.
    const qint64 now = clock::nowMs();
    QList<const Appointment*> out;
    for (const Appointment* a : _inputs.days->on(_state.selectedDate.date()))
        if (filter.passes(*a, now)) out.push_back(a);
    return out;
}

void WeekAgendaCalendar::pickDay(QDate day) {
    // A local date; the time of day stays that of the day selected before,
    // so a new appointment on it is at a sensible local time.
    _state.selectedDate = QDateTime(day, _state.selectedDate.time());
    rebuild();
}

void WeekAgendaCalendar::stepDay(int days) {
    // Calendar days, not 24-hour steps: a day of 23 or 25 hours still moves
    // by one date.
    _state.selectedDate = _state.selectedDate.addDays(days);
    rebuild();
}

void WeekAgendaCalendar::goToToday() {
    // Takes over the current time along with the date, whereas pickDay keeps the time selected
    // before.
    _state.selectedDate = clock::now();
    rebuild();
}

void WeekAgendaCalendar::setFormat(CalendarFormat format) {
    _state.gridFormat = format;
    rebuild();
}

void WeekAgendaCalendar::setShowTimeline(bool on) {
    _state.showTimeline = on;
    rebuild();
}

void WeekAgendaCalendar::setShowUpcoming(bool on) {
    _state.showUpcoming = on;
    rebuild();
}

void WeekAgendaCalendar::setShowCompleted(bool on) {
    _state.showCompleted = on;
    rebuild();
}

void WeekAgendaCalendar::setShowMissed(bool on) {
    _state.showMissed = on;
    rebuild();
}

void WeekAgendaCalendar::dragDivider(qreal dy) {
    _state.isDraggingDivider = true;
    const int h = splitHeight();
    // dy has to be the distance since the last call, because it is added to a ratio that has
    // already moved. With a height of 600, a dy of 30 adds 0.05 before the limits apply. A height
    // of 0, before the first layout, would divide by zero and leaves the ratio alone.
    if (h > 0) _state.calendarHeightRatio = std::clamp(_state.calendarHeightRatio + dy / h, kMinimumRatio, kMaximumRatio);
    _divider->setDragging(true);
    layoutSplit();
}

void WeekAgendaCalendar::endDividerDrag() {
    _state.isDraggingDivider = false;
    _divider->setDragging(false);
    layoutSplit();
}

void WeekAgendaCalendar::add() {
    if (_inputs.onAdd) _inputs.onAdd(_state.selectedDate);
}

int WeekAgendaCalendar::splitHeight() const { return _split->height(); }

QWidget* WeekAgendaCalendar::body() const { return _split; }

int WeekAgendaCalendar::dayAreaHeight() const {
    const int h = splitHeight();
    // With a height of 600 and a ratio of 0.5, the day area gets 300 less kDayAreaShortfall. A
    // split too low for that yields 0 and not a negative height.
    return std::max(0, int(h - _state.calendarHeightRatio * h - kDayAreaShortfall));
}

QWidget* WeekAgendaCalendar::dayBody() const { return _dayPages->currentWidget(); }

QWidget* WeekAgendaCalendar::emptyMessage() const {
    // The page joins the stack as it is made, because rebuild passes the result to
    // setCurrentWidget, which accepts only widgets the stack already holds.
    if (!_empty) {
        _empty = makeEmptyDayMessage(_dayPages);
        _dayPages->addWidget(_empty);
    }
    return _empty;
}

TimelineView* WeekAgendaCalendar::timeline() const {
    if (!_timeline) {
        // The accessor is const, but the timeline made here needs a calendar it can send changes
        // to and open its time dialog over.
        auto* self = const_cast<WeekAgendaCalendar*>(this);
        _timeline = new TimelineView(_inputs.onSelect, [self](const Appointment& a) { self->submit(a); }, self, _dayPages);
        _dayPages->addWidget(_timeline);
    }
    return _timeline;
}

AppointmentDayList* WeekAgendaCalendar::dayList() const {
    if (!_list) {
        _list = new AppointmentDayList(_dayPages);
        _dayPages->addWidget(_list);
    }
    return _list;
}

QPushButton* WeekAgendaCalendar::chip(AppointmentStatus status) const {
    // Written without a default case, so that compilers can warn when a status is added and not
    // handled here.
    switch (status) {
    case AppointmentStatus::upcoming: return _upcomingChip;
    case AppointmentStatus::completed: return _completedChip;
    case AppointmentStatus::missed: return _missedChip;
    case AppointmentStatus::pending: return nullptr;
    }
    return nullptr;
}

// Brings the widgets into line with _state and _inputs, and can be called at any time after
// construction. The order matters: the grid gets its focused day before the header title reads it,
// and the geometry comes last. The clock is read once for the delegate, the grid and the title
// bar, so these agree on what today is even around midnight.
void WeekAgendaCalendar::rebuild() {
    const QDateTime now = clock::now();
    const QDate selected = _state.selectedDate.date();
    const QColor colour = weekdayColor(selected);
    _delegate.setNow(now.toMSecsSinceEpoch());

    _grid->setFirstDayOfWeek(_inputs.startingDay);
    _grid->setRange(_state.openedAt.date().addDays(-kRangeDays), _state.openedAt.date().addDays(kRangeDays));
    _grid->setFormat(_state.gridFormat);
    _grid->setToday(now.date());
    _grid->setSelectedTest([selected](QDate day) { return day == selected; });
    // Back to the page of the selected day, whatever page was turned to.
    _grid->setFocusedDay(selected);
    _grid->update();
    // Called directly too, not just through the grid's signal: the today button also depends on
    // the clock and can need a change when the focused day stays the same.
    refreshHeaderTitle();

    if (colour != _addColour) {
        _addColour = colour;
        applyButtonStyle(_add, ButtonStyle{colour});
    }
    styleToggle(_timelineButton, _state.showTimeline, colour, QStringLiteral("timeline"));
    styleToggle(_listButton, !_state.showTimeline, colour, QStringLiteral("list"));
    for (auto [chip, on] : {std::pair{_upcomingChip, _state.showUpcoming}, std::pair{_completedChip, _state.showCompleted},
                            std::pair{_missedChip, _state.showMissed}}) {
        // Setting a chip would otherwise emit toggled, whose setter calls rebuild again in the
        // middle of this one.
        const QSignalBlocker block(chip);
        chip->setChecked(on);
    }

    const QList<const Appointment*> day = itemsForSelectedDay();
    _titleBar->show(_state.selectedDate, int(day.size()), now.date());
    // Decided on the filtered list: a day whose appointments are all filtered out gets the same
    // message as a day without any.
    if (day.isEmpty()) {
        _dayPages->setCurrentWidget(emptyMessage());
    } else if (_state.showTimeline) {
        // timeline() makes the page if it is missing, so _timeline is set for the next line. The
        // items go in first; a timeline that is not visible yet keeps them and makes its blocks in
        // its show event, once the page is turned to it.
        timeline()->setItems(day);
        _dayPages->setCurrentWidget(_timeline);
    } else {
        dayList()->show(day, _inputs.onSelect);
        _dayPages->setCurrentWidget(_list);
    }
    // Runs after the grid has its format and focused day, since these decide how many weeks have
    // to fit into the grid's share.
    layoutSplit();
}

void WeekAgendaCalendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSplit();
}

void WeekAgendaCalendar::layoutSplit() {
    // The three parts have no layout and stand where this puts them, so a change of the ratio
    // shows only after a call here. With a height of 600 and a ratio of 0.5, the grid takes 0 to
    // 300, the divider starts at 300 and the day area AgendaDivider::kHeight below that.
    const int w = _split->width();
    const int h = _split->height();
    const int gridHeight = int(_state.calendarHeightRatio * h);
    // Every week of the page within the grid's share, rows shrinking as needed.
    _grid->setAvailableHeight(gridHeight);
    _gridArea->setGeometry(0, 0, w, gridHeight);
    _divider->setGeometry(0, gridHeight, w, AgendaDivider::kHeight);
    _dayArea->setGeometry(0, gridHeight + AgendaDivider::kHeight, w, dayAreaHeight());
}

void WeekAgendaCalendar::submit(const Appointment& appointment) {
    if (!_inputs.onUpdate) return;
    // The error handler captures the window and not the calendar, so it does not touch a calendar
    // that was deleted before the save failed.
    QWidget* window = this->window();
    // A refused change saves nothing: the timeline still shows the
    // appointment as the store holds it, and the window says why.
    _inputs.onUpdate(appointment)
        .catchError(window, [window](std::exception_ptr error) { showSaveErrorDialog(window, error); })
        .catchError([](std::exception_ptr) {});
}

}  // namespace kalvo

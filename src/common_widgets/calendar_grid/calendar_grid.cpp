/*
 * Shows a page of whole weeks and turns clicks, drags and header buttons into page turns, format
 * steps and picked days. The page is not stored: page() derives it from the format, the focused
 * day and the first weekday, and painting, hit testing and sizing ask for it afresh. Setters that
 * can change the number or height of the rows end in relayout(), the others just repaint. The
 * inner widget paints and reads the mouse, then hands each gesture to turnPage(), stepFormat() or
 * pickDay(). Selection stays with the owner, who is asked through a test function.
 */
#include "common_widgets/calendar_grid/calendar_grid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "utils/clock.h"

namespace kalvo {

// The weekday row and the cells: painted, with the pointer's picks and
// swipes.
class CalendarGrid::Days : public QWidget {
public:
    // Fixed vertically because relayout() sets the height from the page's rows; the width follows
    // the grid.
    explicit Days(CalendarGrid* grid) : QWidget(grid), _grid(grid) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }


    // Finds the rectangle of the day `index` days after the page's first, in this widget's
    // coordinates. At a width of 350 and rows of 44, index 9 is row 1, column 2, so x is 100 and y
    // is 32 + 44 = 76. Right to left the column becomes 4 and x 200.
    QRectF cell(int index) const {
        const qreal w = qreal(width()) / 7;
        const int row = index / 7;
        int column = index % 7;
        if (isRightToLeft()) column = 6 - column;
        return {column * w, qreal(kWeekdayRowHeight + row * _grid->rowHeight()), w, qreal(_grid->rowHeight())};
    }

    // The inverse of cell(), or -1 where there is no day. At a width of 350 and rows of 44, the
    // point (120, 80) gives row 1 and column 2, so index 9.
    int indexAt(QPointF pos) const {
        if (pos.y() < kWeekdayRowHeight || width() <= 0) return -1;
        const int row = int((pos.y() - kWeekdayRowHeight) / _grid->rowHeight());
        int column = int(pos.x() * 7 / width());
        // The marker room below the last row yields a row past the end, and a release can land
        // outside the widget, so both directions are checked.
        if (column < 0 || column > 6 || row < 0 || row >= _grid->page().rows) return -1;
        if (isRightToLeft()) column = 6 - column;
        return row * 7 + column;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const CalendarPage page = _grid->page();
        const ThemeColors& colors = Theme::colors();
        const qreal w = qreal(width()) / 7;
        // The weekday row.
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.9);
        p.setFont(small);
        p.setPen(colors.mutedText);
        for (int c = 0; c < 7; ++c) {
            // The labels come from the page's first seven days, so they follow the chosen first
            // weekday, and cell() mirrors them together with the days below.
            const QDate day = page.first.addDays(c);
            QRectF r = cell(c);
            r.setTop(0);
            r.setHeight(kWeekdayRowHeight);
            r.setWidth(w);
            // Without a delegate the label is Qt's weekday number, 1 for Monday to 7 for Sunday.
            const QString label = _grid->_delegate ? _grid->_delegate->weekdayLabel(day) : QString::number(day.dayOfWeek());
            p.drawText(r, Qt::AlignCenter, label);
        }
        p.setFont(font());
        // Just the month format has outside days; a week or two weeks may span two months and are
        // drawn alike throughout.
        const bool month = _grid->_format == CalendarFormat::month;
        const int focusedMonth = _grid->_focused.month();
        for (int i = 0; i < page.days(); ++i) {
            const QDate day = page.first.addDays(i);
            const QRectF r = cell(i);
            const bool outside = month && day.month() != focusedMonth;
            // Saved and restored around each day, so that the faint opacity and whatever the
            // delegate sets on the painter do not carry over to the next one.
            p.save();
            if (!_grid->isEnabledDay(day)) p.setOpacity(0.35);
            if (outside || !_grid->_delegate) {
                p.setPen(colors.neutral);
                p.drawText(r, Qt::AlignCenter, QString::number(day.day()));
            } else {
                _grid->_delegate->paintDay(p, r, day, _grid->kindOf(day));
            }
            p.restore();
        }
        if (!_grid->_delegate) return;
        // A second pass, because in a single one the next cell's background could cover a marker
        // that reaches into it.
        for (int i = 0; i < page.days(); ++i) {
            const QDate day = page.first.addDays(i);
            if (month && day.month() != focusedMonth) continue;
            _grid->_delegate->paintMarker(p, cell(i), day);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        _pressed = true;
        _pressPos = event->position();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!_pressed || event->button() != Qt::LeftButton) return;
        _pressed = false;
        // The gesture is decided on release. With a drag distance of 10, a move of (30, 12) turns
        // the page, (12, 30) steps the format and (4, 3) counts as a click. An exact diagonal such
        // as (15, 15) goes to the vertical case.
        const QPointF delta = event->position() - _pressPos;
        const qreal distance = QApplication::startDragDistance();
        if (qAbs(delta.x()) >= distance && qAbs(delta.x()) > qAbs(delta.y())) {
            // Dragging towards the end of the reading direction brings the
            // previous page, as turning a page over does.
            const bool towardsEnd = isRightToLeft() ? delta.x() < 0 : delta.x() > 0;
            _grid->turnPage(towardsEnd ? -1 : 1);
            return;
        }
        if (qAbs(delta.y()) >= distance) {
            // Upwards towards the smaller formats, downwards towards the larger.
            _grid->stepFormat(delta.y() < 0 ? 1 : -1);
            return;
        }
        const int index = indexAt(event->position());
        if (index >= 0) _grid->pickDay(_grid->page().first.addDays(index));
    }

private:
    CalendarGrid* _grid;
    bool _pressed = false;
    QPointF _pressPos;
};

CalendarGrid::CalendarGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarGrid"));
    // Read once here; the grid does not move `_today` on at midnight, so the owner has to call
    // setToday().
    _focused = _today = clock::now().date();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    _header = new QHBoxLayout(header);
    _header->setContentsMargins(4, 0, 4, 0);
    auto chevron = [header](const QString& name, const QString& key) {
        auto* b = new QToolButton(header);
        b->setObjectName(key);
        b->setAutoRaise(true);
        b->setIcon(Icons::icon(name));
        return b;
    };
    // Mirrored in right-to-left languages with the layout, so "previous"
    // stays at the start of the line.
    const Qt::LayoutDirection direction =
        layoutDirection() == Qt::RightToLeft || QApplication::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    _previous = chevron(Icons::previousChevron(direction), QStringLiteral("calendarPreviousPage"));
    _next = chevron(Icons::nextChevron(direction), QStringLiteral("calendarNextPage"));
    _formatButton = new QPushButton(header);
    _formatButton->setObjectName(QStringLiteral("calendarFormatButton"));
    _header->addWidget(_previous);
    _header->addStretch(1);
    _header->addWidget(_formatButton);
    _header->addWidget(_next);
    layout->addWidget(header);
    _days = new Days(this);
    layout->addWidget(_days);
    layout->addStretch(1);
    connect(_previous, &QToolButton::clicked, this, [this] { turnPage(-1); });
    connect(_next, &QToolButton::clicked, this, [this] { turnPage(1); });
    connect(_formatButton, &QPushButton::clicked, this, [this] {
        // setFormat() is silent, so user actions emit formatChanged() themselves, here and in
        // stepFormat().
        setFormat(_order.next(_format));
        emit formatChanged(_format);
    });
    relayout();
}

CalendarGrid::~CalendarGrid() = default;

// Leaves the current format as it is, even if the new list lacks it. In that case the button has
// no text, rows fall back to a height of 44, and the next click on the button goes to the first
// format in the list.
void CalendarGrid::setFormats(QList<CalendarFormatOption> formats) {
    _options = std::move(formats);
    QList<CalendarFormat> order;
    for (const auto& o : _options) order.push_back(o.format);
    _order = CalendarFormats(order);
    updateFormatButton();
    relayout();
}

void CalendarGrid::setFormat(CalendarFormat format) {
    _format = format;
    updateFormatButton();
    relayout();
}

void CalendarGrid::setFirstDayOfWeek(Qt::DayOfWeek day) {
    _firstDay = day;
    relayout();
}

// An invalid date leaves that end open. The page's size does not depend on the range, so a repaint
// is enough.
void CalendarGrid::setRange(QDate first, QDate last) {
    _rangeFirst = first;
    _rangeLast = last;
    _days->update();
}

// An invalid day is ignored. The signal comes after relayout(), so a listener already sees the new
// page, and just on a real change, so an owner that sets the same day back in reply does not loop.
void CalendarGrid::setFocusedDay(QDate day) {
    if (!day.isValid()) return;
    const bool changed = day != _focused;
    _focused = day;
    relayout();
    if (changed) emit focusedDayChanged(day);
}

void CalendarGrid::setToday(QDate today) {
    _today = today;
    _days->update();
}

void CalendarGrid::setSelectedTest(std::function<bool(QDate)> isSelected) {
    _isSelected = std::move(isSelected);
    _days->update();
}

// The delegate must outlive the grid or be replaced by null first; with null the days are drawn as
// plain numbers.
void CalendarGrid::setDelegate(const CalendarGridDelegate* delegate) {
    _delegate = delegate;
    _days->update();
}

// The title before this one is deleted, so a caller must not use it afterwards or pass it in
// again. Null leaves the header without a title.
void CalendarGrid::setHeaderTitle(QWidget* title) {
    if (_title) {
        _header->removeWidget(_title);
        _title->deleteLater();
    }
    _title = title;
    if (!title) return;
    title->setParent(_header->parentWidget());
    // In place of the stretch, between the left chevron and the format button.
    _header->insertWidget(1, title, 1);
}

CalendarPage CalendarGrid::page() const { return calendarPage(_format, _focused, _firstDay); }

// Shares the height left after the header, weekday row and marker room among the page's rows. With
// 300 available and a format height of 48, six rows get (300 - 44 - 32 - 12) / 6 = 35; with 150
// the result of 10 is raised to 18.
int CalendarGrid::rowHeight() const {
    const CalendarFormatOption* o = option(_format);
    const int wanted = o ? o->rowHeight : 44;
    if (_availableHeight <= 0) return wanted;
    const int room = _availableHeight - kHeaderHeight - kWeekdayRowHeight - kMarkerRoom;
    // The upper bound is raised to the minimum as well, because std::clamp is undefined when its
    // upper bound lies below its lower one.
    return std::clamp(room / std::max(1, page().rows), kMinimumRowHeight, std::max(wanted, kMinimumRowHeight));
}

void CalendarGrid::setAvailableHeight(int height) {
    // relayout() calls updateGeometry(), so without this return an owner that sets the height from
    // its own layout pass could keep starting new ones.
    if (height == _availableHeight) return;
    _availableHeight = height;
    relayout();
}

// Selected wins over today, so a selected today is drawn as selected.
CalendarCellKind CalendarGrid::kindOf(QDate day) const {
    if (_isSelected && _isSelected(day)) return CalendarCellKind::selected;
    if (day == _today) return CalendarCellKind::today;
    return CalendarCellKind::normal;
}

bool CalendarGrid::isEnabledDay(QDate day) const {
    if (_rangeFirst.isValid() && day < _rangeFirst) return false;
    if (_rangeLast.isValid() && day > _rangeLast) return false;
    return true;
}

QRect CalendarGrid::cellRect(QDate day) const {
    const CalendarPage p = page();
    if (!p.contains(day)) return {};
    // cell() answers in the inner widget's coordinates; the translation turns them into the
    // grid's.
    return _days->cell(int(p.first.daysTo(day))).toRect().translated(_days->pos());
}

// Checks the target page before moving the focus. A page that overlaps the range is still shown,
// so the focused day itself may lie outside: with a range ending on 10 March, turning from 15
// February puts the focus on 15 March.
void CalendarGrid::turnPage(int pages) {
    const QDate to = shiftedFocus(_format, _focused, pages);
    const CalendarPage target = calendarPage(_format, to, _firstDay);
    // A page wholly outside the range is not shown.
    if ((_rangeLast.isValid() && target.first > _rangeLast) || (_rangeFirst.isValid() && target.last < _rangeFirst))
        return;
    setFocusedDay(to);
}

void CalendarGrid::stepFormat(int step) {
    const CalendarFormat to = _order.stepped(_format, step);
    // The format comes back unchanged at either end of the order, or when it is not in the order,
    // and then nothing is emitted.
    if (to == _format) return;
    setFormat(to);
    emit formatChanged(to);
}

// Just reports the day; the focus and the selection stay as they are unless the owner changes
// them.
void CalendarGrid::pickDay(QDate day) {
    if (!isEnabledDay(day)) return;
    emit dayPicked(day);
}

// Six rows of 44 give 44 + 32 + 264 + 12 = 352.
QSize CalendarGrid::sizeHint() const {
    return {7 * 48, kHeaderHeight + kWeekdayRowHeight + page().rows * rowHeight() + kMarkerRoom};
}

// The minimum height equals the wanted one, so a layout cannot squeeze the rows;
// setAvailableHeight() is the way to make them shrink.
QSize CalendarGrid::minimumSizeHint() const { return {7 * 32, sizeHint().height()}; }

// The pointer leads into `_options` and is good until the next setFormats().
const CalendarFormatOption* CalendarGrid::option(CalendarFormat format) const {
    for (const auto& o : _options)
        if (o.format == format) return &o;
    return nullptr;
}

void CalendarGrid::updateFormatButton() {
    const CalendarFormatOption* o = option(_format);
    _formatButton->setText(o ? o->label : QString());
    _formatButton->setVisible(_options.size() > 1);
}

// Has to follow a change of format, focus, first weekday or available height: a month takes four
// to six rows, so even a page turn can change the height.
void CalendarGrid::relayout() {
    _days->setFixedHeight(kWeekdayRowHeight + page().rows * rowHeight() + kMarkerRoom);
    updateGeometry();
    _days->update();
}

}  // namespace kalvo

// CalendarGrid: a calendar of whole weeks in one of several formats (a
// month, two weeks, a week), with a header of chevrons, a title of the
// owner's making and a format button, a row of weekday names and one cell
// per day. The owner draws the cells and each day's marker through a
// delegate; the grid draws the days of neighbouring months itself as plain
// grey numbers. A click picks a day (reported as a local date), a
// horizontal drag turns the page, a vertical one steps through the formats
// without wrapping. It knows nothing of what the days hold.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "common_widgets/calendar_grid/calendar_page.h"

class QPainter;
class QPushButton;
class QToolButton;
class QHBoxLayout;

namespace kalvo {

enum class CalendarCellKind { normal, today, selected };

// How the owner draws a day.
class CalendarGridDelegate {
public:
    virtual ~CalendarGridDelegate() = default;
    // One day of the page (of its month, in the month format).
    virtual void paintDay(QPainter& painter, const QRectF& cell, QDate day, CalendarCellKind kind) const = 0;
    // Drawn after every cell, so it may reach over the cell's edges.
    virtual void paintMarker(QPainter& painter, const QRectF& cell, QDate day) const = 0;
    // The weekday row's text of a weekday.
    virtual QString weekdayLabel(QDate day) const = 0;
};

struct CalendarFormatOption {
    CalendarFormat format;
    QString label;
    int rowHeight;
};

class CalendarGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWeekdayRowHeight = 32;
    static constexpr int kHeaderHeight = 44;
    // Room under the last row for markers that reach over a cell's bottom edge.
    static constexpr int kMarkerRoom = 12;
    // The least a row shrinks to when the grid's height is short.
    static constexpr int kMinimumRowHeight = 18;

    explicit CalendarGrid(QWidget* parent = nullptr);
    ~CalendarGrid() override;

    // The formats in the order the button and swipes step through them.
    void setFormats(QList<CalendarFormatOption> formats);
    void setFormat(CalendarFormat format);
    CalendarFormat format() const { return _format; }
    const CalendarFormats& formats() const { return _order; }

    void setFirstDayOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek firstDayOfWeek() const { return _firstDay; }
    // Days outside are drawn faint and cannot be picked; pages stop there.
    void setRange(QDate first, QDate last);
    QDate rangeFirst() const { return _rangeFirst; }
    QDate rangeLast() const { return _rangeLast; }
    // The day whose page is shown.
    void setFocusedDay(QDate day);
    QDate focusedDay() const { return _focused; }
    void setToday(QDate today);
    void setSelectedTest(std::function<bool(QDate)> isSelected);
    // Not owned; read at every drawing.
    void setDelegate(const CalendarGridDelegate* delegate);
    // Placed in the header between the left chevron and the format button.
    void setHeaderTitle(QWidget* title);
    // The height the owner gives the grid (0: as tall as it likes). Rows
    // shrink below their format's height so that every week of the page
    // shows within it, down to kMinimumRowHeight.
    void setAvailableHeight(int height);

    CalendarPage page() const;
    // The format's row height, or less when the available height is short.
    int rowHeight() const;
    // The kind a day of the page is drawn as.
    CalendarCellKind kindOf(QDate day) const;
    bool isEnabledDay(QDate day) const;
    // Where a day of the page is, in the grid's coordinates; null when not shown.
    QRect cellRect(QDate day) const;
    QPushButton* formatButton() const { return _formatButton; }

    // What the chevrons, the format button and the gestures do.
    void turnPage(int pages);
    void stepFormat(int step);
    void pickDay(QDate day);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dayPicked(QDate day);
    void formatChanged(CalendarFormat format);
    void focusedDayChanged(QDate day);

private:
    class Days;
    friend class Days;
    const CalendarFormatOption* option(CalendarFormat format) const;
    void updateFormatButton();
    void relayout();

    QList<CalendarFormatOption> _options;
    CalendarFormats _order{{}};
    CalendarFormat _format = CalendarFormat::month;
    Qt::DayOfWeek _firstDay = Qt::Monday;
    QDate _rangeFirst;
    QDate _rangeLast;
    QDate _focused;
    QDate _today;
    std::function<bool(QDate)> _isSelected;
    const CalendarGridDelegate* _delegate = nullptr;
    QHBoxLayout* _header = nullptr;
    QWidget* _title = nullptr;
    QToolButton* _previous = nullptr;
    QToolButton* _next = nullptr;
    QPushButton* _formatButton = nullptr;
    Days* _days = nullptr;
    int _availableHeight = 0;
};

}  // namespace kalvo

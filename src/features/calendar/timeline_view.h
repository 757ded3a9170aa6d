// TimelineView: the selected day as 24 hour slots, midnight to 11 p.m.,
// each holding the blocks of that hour's appointments, earliest first. A
// block dragged onto another hour moves its appointment there, keeping the
// day and the minute; its quick actions mark it done or give it a new time
// through the time dialog. Every change goes to `onUpdate`; the timeline
// keeps nothing and shows what it is given next.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QScrollArea>
#include <functional>
#include <optional>

#include "features/appointments/appointment.h"

class QDrag;
class QStackedWidget;

namespace kalvo {

class AppointmentBlock;
class TimelineSlot;

class TimelineView : public QScrollArea {
    Q_OBJECT
public:
    using Action = std::function<void(const Appointment&)>;
    // Runs a drag to its end; the program's runs it under the pointer.
    using DragRunner = std::function<void(QDrag& drag)>;

    TimelineView(Action onSelect, Action onUpdate, QWidget* dialogContext, QWidget* parent = nullptr);

    // The day's appointments, in any order. While a block is being dragged
    // the new ones are shown once the drag has ended.
    void setItems(const QList<const Appointment*>& items);
    void setActions(Action onSelect, Action onUpdate);

    // The hours' slots and blocks; the blocks of hours not yet scrolled to
    // are made first.
    TimelineSlot* slot(int hour) const;
    QList<AppointmentBlock*> blocks() const;
    AppointmentBlock* blockOf(const QString& id) const;
    // Whether the hour's blocks are made (they are made when the hour
    // comes near the part in view).
    bool hasBlocksOf(int hour) const { return !_unmade.contains(hour); }
    bool isDragging() const { return _dragging; }
    void setDragRunner(DragRunner runner) { _runDrag = std::move(runner); }

    // A local date-time of the same day at `hour`, the same minute, and
    // zero seconds and fractions.
    static QDateTime atHour(const QDateTime& date, int hour);
    static QDateTime atTime(const QDateTime& date, int hour, int minute);

    // What the blocks and slots call.
    void select(const Appointment& appointment);
    void markDone(const Appointment& appointment);
    void changeTime(const Appointment& appointment);
    void startDrag(AppointmentBlock* block);
    void dropOnHour(const QString& id, int hour);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void show(const QList<Appointment>& items);
    // Makes the blocks of the hours within a screenful of the part in
    // view; every hour's when `all`.
    void makeBlocks(bool all) const;
    // True when it made them.
    bool makeBlocksOf(int hour) const;

    Action _onSelect;
    Action _onUpdate;
    QPointer<QWidget> _dialogContext;
    DragRunner _runDrag;
    QStackedWidget* _pages;
    QList<TimelineSlot*> _slots;
    QList<Appointment> _items;
    // Hours whose blocks wait until they come near the part in view.
    mutable QSet<int> _unmade;
    std::optional<QList<Appointment>> _waiting;
    bool _dragging = false;
};

}  // namespace kalvo

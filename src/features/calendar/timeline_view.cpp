/*
 * Sorts a day's appointments and spreads them over 24 hour slots, making the block widgets only
 * when needed. setItems copies the data for show, which notes the hours with appointments in
 * _unmade; makeBlocks then fills those near the viewport on show, resize and scroll, or all of
 * them when a lookup such as blockOf asks. Picks go to _onSelect, while done marks, new times and
 * drops go to _onUpdate as changed copies, and _items stays as it is until new items are shown.
 * Items that arrive during a drag wait in _waiting.
 */
#include "features/calendar/timeline_view.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common_widgets/icons.h"
#include "common_widgets/inputs/picker_dialogs.h"
#include "common_widgets/theme.h"
#include "features/calendar/appointment_block.h"
#include "features/calendar/timeline_slot.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// Used by the layout and by the height sum in makeBlocks, which have to agree.
constexpr int kSlotSpacing = 2;

QLabel* iconOnly(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(name, 18, Theme::colors().mutedText, parent->devicePixelRatioF()));
    return label;
}

QWidget* makeHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("timelineHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 6, 4);
    row->setSpacing(0);
    auto* clock = iconOnly(QStringLiteral("clock"), header);
    // As wide as the slots' hour labels, so that the header's line stands in one column with
    // theirs.
    clock->setFixedWidth(TimelineSlot::kLabelWidth);
    clock->setAlignment(Qt::AlignCenter);
    row->addWidget(clock);
    auto* line = new QFrame(header);
    line->setFixedSize(1, 18);
    // Filled from its palette: a style sheet here would style the header's icons too.
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, QColor(128, 128, 128, 90));
    line->setPalette(colours);
    line->setAutoFillBackground(true);
    row->addWidget(line);
    row->addSpacing(8);
    row->addWidget(iconOnly(QStringLiteral("calendar"), header));
    row->addStretch(1);
    return header;
}

QWidget* makeEmptyTimeline(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("timelineEmpty"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    auto* icon = iconOnly(QStringLiteral("timeline"), box);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* text = new QLabel(txt(QStringLiteral("timelineEmpty")), box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

}  // namespace

TimelineView::TimelineView(Action onSelect, Action onUpdate, QWidget* dialogContext, QWidget* parent)
    : QScrollArea(parent), _onSelect(std::move(onSelect)), _onUpdate(std::move(onUpdate)), _dialogContext(dialogContext) {
    setObjectName(QStringLiteral("timelineView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // exec runs an event loop of its own until the drag ends, so drops, timers and new items can
    // all arrive while startDrag is still on the stack.
    _runDrag = [](QDrag& drag) { drag.exec(Qt::MoveAction); };
    _pages = new QStackedWidget;
    auto* hours = new QWidget;
    auto* column = new QVBoxLayout(hours);
    column->setContentsMargins(4, 0, 4, 8);
    column->setSpacing(kSlotSpacing);
    column->addWidget(makeHeader(hours));
    for (int hour = 0; hour < 24; ++hour) {
        // Made in hour order: an index into _slots is the hour itself, and the lookups rely on
        // that.
        auto* s = new TimelineSlot(hour, this, hours);
        _slots.push_back(s);
        column->addWidget(s);
    }
    column->addStretch(1);
    // Page 0 holds the hours and page 1 the empty message; show() picks them by these numbers.
    _pages->addWidget(hours);
    _pages->addWidget(makeEmptyTimeline(_pages));
    setWidget(_pages);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeBlocks(false); });
}

void TimelineView::setItems(const QList<const Appointment*>& items) {
    // Copied by value, because the items are read again long after this call: when a later hour is
    // made, at a drop, or once a running drag has ended.
    QList<Appointment> copies;
    copies.reserve(items.size());
    for (const Appointment* a : items) copies.push_back(*a);
    if (_dragging) {
        _waiting = std::move(copies);
        return;
    }
    show(copies);
}

void TimelineView::setActions(Action onSelect, Action onUpdate) {
    _onSelect = std::move(onSelect);
    _onUpdate = std::move(onUpdate);
}

void TimelineView::show(const QList<Appointment>& items) {
    _items = items;
    // Earliest first; equal times keep their order.
    std::stable_sort(_items.begin(), _items.end(),
                     [](const Appointment& a, const Appointment& b) { return a.date < b.date; });
    _pages->setCurrentIndex(_items.isEmpty() ? 1 : 0);
    // Each hour's blocks are made when the hour comes near the part in
    // view: a day's timeline shows a few hours of 24.
    _unmade.clear();
    for (const Appointment& a : std::as_const(_items)) _unmade.insert(a.date.time().hour());
    QList<TimelineSlot*> emptied;
    for (int hour = 0; hour < 24; ++hour) {
        if (_unmade.contains(hour)) continue;
        _slots[hour]->setBlocks({});
        emptied.push_back(_slots[hour]);
    }
    makeBlocks(false);
    // Told only after makeBlocks has walked the hours, so that it measures the heights the scroll
    // position still belongs to.
    for (TimelineSlot* s : std::as_const(emptied)) s->resized();
}

bool TimelineView::makeBlocksOf(int hour) const {
    // remove() reports whether the hour was still waiting, so its blocks are made once for each
    // list shown, however often the view scrolls past. _items is already sorted, which puts the
    // blocks in time order.
    if (!_unmade.remove(hour)) return false;
    auto* self = const_cast<TimelineView*>(this);
    QList<AppointmentBlock*> made;
    for (const Appointment& a : std::as_const(_items))
        if (a.date.time().hour() == hour) made.push_back(new AppointmentBlock(a, self));
    _slots[hour]->setBlocks(made);
    return true;
}

void TimelineView::makeBlocks(bool all) const {
    if (_unmade.isEmpty()) return;
    QList<TimelineSlot*> made;
    if (all) {
        for (int hour = 0; hour < 24; ++hour)
            if (makeBlocksOf(hour)) made.push_back(_slots[hour]);
    } else if (isVisible()) {  // not shown yet: how far the view reaches is not known
        // The hours one under the other, each as high as its blocks make it;
        // an hour not made yet is as high as an empty one. The heights are
        // read as the layouts last told them, so the slots made here take
        // theirs only once the reach is known.
        const int reach = verticalScrollBar()->value() + 2 * viewport()->height();
        // With the scroll bar at 100 and a viewport of 400 the reach is 900. Slots of 72 plus 2
        // spacing put hour 12 at 888 and hour 13 at 962, so hours 0 to 12 are made. The header is
        // not counted, which can only make the loop go a little further down.
        int top = 0;
        for (int hour = 0; hour < 24 && top <= reach; ++hour) {
            if (makeBlocksOf(hour)) made.push_back(_slots[hour]);
            const TimelineSlot* s = _slots[hour];
            top += qMax(s->minimumHeight(), s->sizeHint().height()) + kSlotSpacing;
        }
    }
    for (TimelineSlot* s : std::as_const(made)) s->resized();
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    // The base class goes first: it resizes the hours and updates the scroll bar, whose value the
    // reach is taken from.
    QScrollArea::resizeEvent(event);
    makeBlocks(false);
}

void TimelineView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    makeBlocks(false);
}

TimelineSlot* TimelineView::slot(int hour) const {
    makeBlocks(true);
    return hour >= 0 && hour < 24 ? _slots[hour] : nullptr;
}

QList<AppointmentBlock*> TimelineView::blocks() const {
    makeBlocks(true);
    QList<AppointmentBlock*> out;
    for (TimelineSlot* s : _slots) out += s->blocks();
    return out;
}

AppointmentBlock* TimelineView::blockOf(const QString& id) const {
    makeBlocks(true);
    for (TimelineSlot* s : _slots) {
        for (AppointmentBlock* b : s->blocks())
            if (b->appointment().id == id) return b;
    }
    return nullptr;
}

QDateTime TimelineView::atHour(const QDateTime& date, int hour) { return atTime(date, hour, date.time().minute()); }

QDateTime TimelineView::atTime(const QDateTime& date, int hour, int minute) {
    return QDateTime(date.date(), QTime(hour, minute, 0, 0));
}

void TimelineView::select(const Appointment& appointment) {
    if (_onSelect) _onSelect(appointment);
}

void TimelineView::markDone(const Appointment& appointment) {
    // Only a copy is marked. The block keeps its look until new items come, so a refused save
    // leaves nothing to undo here.
    Appointment changed = appointment;
    changed.isDone = true;
    if (_onUpdate) _onUpdate(changed);
}

void TimelineView::changeTime(const Appointment& appointment) {
    const QTime shown = appointment.date.time();
    // Applied to the appointment as the block showed it when the dialog opened.
    pickerDialogs()
        .pickTime(_dialogContext ? _dialogContext.data() : this, QTime(shown.hour(), shown.minute()))
        .then(this, [this, appointment](const std::optional<QTime>& time) {
            if (!time) return;
            // The appointment was captured by value, since the block and the list it came from may
            // have been replaced while the dialog was open.
            Appointment changed = appointment;
            changed.date = atTime(appointment.date, time->hour(), time->minute());
            if (_onUpdate) _onUpdate(changed);
        });
}

void TimelineView::startDrag(AppointmentBlock* block) {
    if (_dragging) return;
    // The block can be deleted while the drag runs its event loop; the pointer is then null and
    // the undimming is skipped.
    QPointer<AppointmentBlock> source(block);
    auto* drag = new QDrag(this);
    drag->setMimeData(AppointmentBlock::mimeDataFor(block->appointment()));
    const QPixmap pixmap = block->dragPixmap();
    drag->setPixmap(pixmap);
    // The pixmap's size counts device pixels, the hot spot logical ones: a width of 200 at a ratio
    // of 2 puts it at 50, the middle of the 100 seen on screen.
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2) / pixmap.devicePixelRatio());
    // A drop saves and the store's news would rebuild the blocks under the
    // running drag: what arrives meanwhile is shown once it has ended.
    _dragging = true;
    block->setDimmed(true);
    // Returns once the drag is over. By then a drop has already gone through dropOnHour, and any
    // items set as a result are in _waiting.
    _runDrag(*drag);
    drag->deleteLater();
    _dragging = false;
    if (source) source->setDimmed(false);
    if (_waiting) {
        // Only the last list to arrive during the drag is kept. It is taken out before it is
        // shown, so it cannot come up again after the next drag.
        const QList<Appointment> waiting = std::move(*_waiting);
        _waiting.reset();
        show(waiting);
    }
}

void TimelineView::dropOnHour(const QString& id, int hour) {
    // Every drop counts, also one on the block's own hour.
    for (const Appointment& a : std::as_const(_items)) {
        // An id that is not among the day's items falls through the loop and changes nothing. The
        // list cannot change during a drag, as new items wait.
        if (a.id != id) continue;
        Appointment moved = a;
        // An appointment at 09:45 dropped on hour 14 moves to 14:45 on the same day.
        moved.date = atHour(a.date, hour);
        if (_onUpdate) _onUpdate(moved);
        return;
    }
}

}  // namespace kalvo

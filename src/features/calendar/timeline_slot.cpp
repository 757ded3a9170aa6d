/*
 * Lays out one hour as a label, a gap for a painted line and a column of appointment blocks, and
 * serves as the drop target for that hour. Blocks come in through setBlocks, which moves them into
 * the column and disposes of the former ones. The drag events keep one flag, _dragOver, which
 * together with the block list decides whether the hint shows and which frame paintEvent draws. A
 * drop changes no block here: the id and the hour go to the timeline.
 */
#include "features/calendar/timeline_slot.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "common_widgets/plain_label.h"
#include "common_widgets/theme.h"
#include "features/calendar/appointment_block.h"
#include "features/calendar/timeline_view.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

TimelineSlot::TimelineSlot(int hour, TimelineView* timeline, QWidget* parent)
    : QFrame(parent), _hour(hour), _timeline(timeline) {
    setObjectName(QStringLiteral("timelineSlot_%1").arg(hour));
    setAcceptDrops(true);
    setMinimumHeight(kMinimumHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 6, 2);
    row->setSpacing(0);
    // Measured once for every timeline: the 24 hours recur at every visit.
    _label = new PlainLabel(hourText(hour), this);
    _label->setObjectName(QStringLiteral("timelineHour"));
    _label->setFixedWidth(kLabelWidth);
    _label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _label->setContentsMargins(0, 6, 0, 0);
    row->addWidget(_label);
    // The line between the hour and its blocks is painted: a day has 24.
    row->addSpacing(kLineWidth);
    auto* body = new QWidget(this);
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(8, 2, 0, 2);
    _column->setSpacing(4);
    row->addWidget(body, 1);
}

QLabel* TimelineSlot::dropHint() const {
    // Made when first needed: it shows only while a block is dragged over
    // an empty hour, and a day has 24.
    if (!_hint) {
        _hint = new QLabel(txt(QStringLiteral("timelineDropHere")), _column->parentWidget());
        _hint->setObjectName(QStringLiteral("timelineDropHint"));
        _hint->setAlignment(Qt::AlignCenter);
        QPalette hintColours = _hint->palette();
        hintColours.setColor(QPalette::WindowText, accentBlue().normal);
        _hint->setPalette(hintColours);
        // Hidden by hand before it joins the column, because a layout shows the widgets added to
        // it unless they were hidden explicitly.
        _hint->hide();
        _column->insertWidget(0, _hint);
    }
    return _hint;
}

QString TimelineSlot::hourText(int hour) {
    // The date only carries the hour, as the pattern prints none of it. The hour has to be 0 to
    // 23; 13 gives "1 PM" in English.
    return formatDatePattern(QDateTime(QDate(2000, 1, 3), QTime(hour, 0)), QStringLiteral("h a"));
}

void TimelineSlot::setBlocks(const QList<AppointmentBlock*>& blocks) {
    // The old blocks are deleted from the event loop, not at once, so that one whose own handler
    // led here can still finish it. The new list must not contain any of them.
    for (AppointmentBlock* old : std::as_const(_blocks)) {
        _column->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    _blocks = blocks;
    for (AppointmentBlock* block : blocks) {
        // Changing the parent hides a widget, hence the show() below.
        block->setParent(_column->parentWidget());
        _column->addWidget(block);
        block->show();
    }
    if (_hint) _hint->setVisible(_dragOver && _blocks.isEmpty());
    update();
}

void TimelineSlot::resized() {
    _column->parentWidget()->updateGeometry();
    updateGeometry();
}

void TimelineSlot::setDragOver(bool over) {
    _dragOver = over;
    // dropHint() creates the label, so it is not called merely to hide a hint that was never made.
    if (over || _hint) dropHint()->setVisible(over && _blocks.isEmpty());
    update();
}

void TimelineSlot::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that carries no appointment id is refused before the highlight is switched on.
    if (AppointmentBlock::idIn(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
    setDragOver(true);
}

void TimelineSlot::dragMoveEvent(QDragMoveEvent* event) {
    if (AppointmentBlock::idIn(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
}

void TimelineSlot::dragLeaveEvent(QDragLeaveEvent*) { setDragOver(false); }

void TimelineSlot::dropEvent(QDropEvent* event) {
    const QString id = AppointmentBlock::idIn(event->mimeData());
    // Qt sends no leave event after a drop, so the highlight is cleared here, and before the id is
    // checked, so that a refused drop clears it too.
    setDragOver(false);
    if (id.isEmpty()) return event->ignore();
    event->acceptProposedAction();
    _timeline->dropOnHour(id, _hour);
}

void TimelineSlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Beside the hour's label, on the side of the blocks.
    const QRect label = _label->geometry();
    // QRect::right() is the last pixel inside: a label at 0 with a width of 60 ends at 59, and the
    // line goes to 60, the pixel that the spacing in the constructor keeps free.
    const int lineX = isRightToLeft() ? label.left() - kLineWidth : label.right() + 1;
    p.fillRect(QRect(lineX, label.top(), kLineWidth, label.height()), QColor(128, 128, 128, 90));
    p.setRenderHint(QPainter::Antialiasing);
    // Pulled in by a pixel, since a pen is centred on the outline and half its width would
    // otherwise be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_dragOver) {
        QColor tint = accentBlue().normal;
        tint.setAlphaF(0.15f);
        p.setBrush(tint);
        p.setPen(QPen(accentBlue().normal, 1.5));
        p.drawRoundedRect(r, 6, 6);
    } else if (!_blocks.isEmpty()) {
        p.setBrush(Qt::NoBrush);
        QColor grey(0xFF323130);
        grey.setAlphaF(0.35f);
        p.setPen(QPen(grey, 1));
        p.drawRoundedRect(r, 6, 6);
    }
}

}  // namespace kalvo

/*
 * Paints one appointment of the timeline and turns presses on it into actions of the timeline
 * view. The constructor takes the texts and the colour from the appointment once; shownAt() wraps
 * and cuts them for a width and keeps the result, which both heightForWidth() and paintEvent()
 * use, so the measured height and the drawn rows must follow the same sums. A left press starts a
 * numbered long-press timer: a release before it selects the appointment, otherwise longPressed()
 * starts a drag.
 */
#include "features/calendar/appointment_block.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <algorithm>

#include "common_widgets/icons.h"
#include "features/calendar/appointment_status.h"
#include "features/calendar/timeline_view.h"
#include "services/localization/date_patterns.h"
#include "utils/clock.h"
#include "utils/timers.h"

namespace kalvo {

namespace {

// kStart is the text's margin on its leading side; kPadding is the margin on the trailing side, at
// the top and at the bottom.
constexpr int kPadding = 6;
constexpr int kStart = 10;
constexpr int kButton = 22;
constexpr int kGap = 2;
constexpr qsizetype kWidthsKept = 4;

QFont boldOf(QFont f) {
    f.setBold(true);
    return f;
}

QToolButton* quickAction(const QString& key, const QString& icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setAutoRaise(true);
    b->setIcon(Icons::icon(icon, Qt::white));
    b->setIconSize(QSize(14, 14));
    b->setFixedSize(kButton, kButton);
    return b;
}

// The lines `text` wraps onto within `width`, at most `maxLines`, the last
// one cut with an ellipsis when text is left over.
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || width <= 0) return lines;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        // The layout hands out an invalid line once the text is used up, so a short text gives
        // fewer than maxLines lines.
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (i == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace

// Status colour and texts are fixed here, so an appointment that changes, or becomes overdue with
// time, needs a new block to show it. The timeline is not owned and is used without a null test,
// so it must be given and outlive the block's input.
AppointmentBlock::AppointmentBlock(const Appointment& appointment, TimelineView* timeline, QWidget* parent)
    : QFrame(parent), _appointment(appointment), _timeline(timeline) {
    setObjectName(QStringLiteral("timelineBlock_") + appointment.id);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _colour = statusColor(appointmentStatus(appointment, clock::nowMs()));
    _title = appointment.title();
    _notes = appointment.subtitleLine1();
    _doctors = appointment.subtitleLine2();
    _time = formatDatePattern(appointment.date, QStringLiteral("h:mm a"));
    // For a done appointment _markDone stays null; the layout of the buttons and the title's width
    // depend on that.
    if (!appointment.isDone) {
        _markDone = quickAction(QStringLiteral("timelineMarkDone"), QStringLiteral("check"), this);
        connect(_markDone, &QToolButton::clicked, this, [this] { _timeline->markDone(_appointment); });
    }
    _changeTime = quickAction(QStringLiteral("timelineChangeTime"), QStringLiteral("clock"), this);
    connect(_changeTime, &QToolButton::clicked, this, [this] { _timeline->changeTime(_appointment); });
}

int AppointmentBlock::textWidth(int width) const { return width - kStart - kPadding; }

// Measuring asks for no cut texts, as eliding changes no height.
int AppointmentBlock::heightForWidth(int width) const { return shownAt(width, false).height; }

void AppointmentBlock::changeEvent(QEvent* event) {
    // Another font wraps the notes anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) _shown.clear();
    QFrame::changeEvent(event);
}

// The returned reference points into _shown, so it holds until a call with another width or a font
// change alters the list.
const AppointmentBlock::Shown& AppointmentBlock::shownAt(int width, bool cut) const {
    auto at = std::find_if(_shown.begin(), _shown.end(), [width](const Shown& s) { return s.width == width; });
    if (at == _shown.end()) {
        // The last entry is the one made longest ago. A width found again is not moved forward, so
        // it can be dropped although it was used recently.
        if (_shown.size() >= kWidthsKept) _shown.removeLast();
        Shown made;
        made.width = width;
        made.notes = wrapped(_notes, font(), textWidth(width), 2);
        const int line = QFontMetrics(font()).height();
        // With a bold height of 18 and lines of 16, the title row takes 6 + 22 + 2 = 30, as the
        // buttons are taller than the text. Two notes lines bring it to 62, the doctors line to
        // 78, and the time line with the bottom padding to 100. paintEvent() steps down by the
        // same amounts.
        int h = kPadding + qMax(QFontMetrics(boldOf(font())).height(), kButton) + kGap;
        h += int(made.notes.size()) * line;
        if (!_doctors.isEmpty()) h += line;
        made.height = h + line + kPadding;
        _shown.prepend(std::move(made));
        at = _shown.begin();
    }
    if (cut && !at->cut) {
        const int full = textWidth(width);
        // Two buttons and the gap take 46 pixels, one takes 24. paintEvent() must reserve the
        // same, or the cut title would not match its rectangle.
        const int buttons = (_markDone ? 2 : 1) * kButton + kGap;
        at->title = QFontMetrics(boldOf(font())).elidedText(_title, Qt::ElideRight, full - buttons);
        if (!_doctors.isEmpty()) at->doctors = QFontMetrics(font()).elidedText(_doctors, Qt::ElideRight, full);
        at->cut = true;
    }
    return *at;
}

QSize AppointmentBlock::sizeHint() const {
    // A block not yet laid out may have a tiny width, which would wrap the notes far too high; the
    // hint therefore assumes at least 240.
    const int w = qMax(width(), 240);
    return {w, heightForWidth(w)};
}

void AppointmentBlock::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The quick actions at the end of the title row.
    int x = isRightToLeft() ? kPadding : width() - kPadding - kButton;
    // At width 300, left to right, the change-time button stands at 272 and mark-done at 250. The
    // title then ends at 10 + 284 - 46 = 248, just before them. Right to left, the row is
    // mirrored.
    const int step = isRightToLeft() ? kButton : -kButton;
    _changeTime->move(x, kPadding - 2);
    if (_markDone) _markDone->move(x + step, kPadding - 2);
}

void AppointmentBlock::setDimmed(bool dimmed) {
    // Repeated calls with the same state keep the present effect.
    if (_dimmed == dimmed) return;
    _dimmed = dimmed;
    if (dimmed) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.35);
        setGraphicsEffect(effect);
    } else {
        // The widget owns its effect, so setting null also deletes the old one.
        setGraphicsEffect(nullptr);
    }
}

// The caller owns the new object until it hands it on, for instance to a QDrag.
QMimeData* AppointmentBlock::mimeDataFor(const Appointment& appointment) {
    auto* data = new QMimeData;
    data->setData(kMimeType, appointment.id.toUtf8());
    return data;
}

// Gives an empty id for null data or for a drag of another kind, so callers can test the result
// with isEmpty().
QString AppointmentBlock::idIn(const QMimeData* data) {
    if (!data || !data->hasFormat(kMimeType)) return {};
    return QString::fromUtf8(data->data(kMimeType));
}

QPixmap AppointmentBlock::dragPixmap() const {
    // A blank title would leave an empty box under the pointer, so the time stands in for it.
    const QString title = _appointment.title().trimmed().isEmpty() ? formatDatePattern(_appointment.date, QStringLiteral("h:mm a"))
                                                                     : _appointment.title();
    QFont f = font();
    f.setBold(true);
    const QFontMetrics metrics(f);
    // A title 100 wide gives a box of 132; one of 300 is held at 260, where the 236 pixels between
    // the margins make it end in an ellipsis.
    const QSize size(qMin(metrics.horizontalAdvance(title) + 32, 260), metrics.height() + 14);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    // The pixmap is created in device pixels; with the ratio set before painting, the drawing
    // below works in logical ones.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_colour);
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 6, 6);
    p.setPen(Qt::white);
    p.setFont(f);
    p.drawText(QRectF(QPointF(12, 0), QSizeF(size.width() - 24, size.height())), Qt::AlignVCenter | Qt::AlignLeading,
               metrics.elidedText(title, Qt::ElideRight, size.width() - 24));
    return pixmap;
}

void AppointmentBlock::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    _pressed = true;
    // The timer is not cancelled on release, so each press takes a number. Press 1 released early
    // moves the counter to 2 and the next press to 3; the first timer then finds 1 instead of 3
    // and does nothing.
    const int press = ++_press;
    afterInterval(Interval::longPress, this, [this, press] { longPressed(press); });
    event->accept();
}

void AppointmentBlock::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed) return QFrame::mouseReleaseEvent(event);
    _pressed = false;
    ++_press;  // the held press is over: its long-press timer does nothing
    // A release outside the block selects nothing, so a press can be abandoned by moving away.
    if (rect().contains(event->position().toPoint())) _timeline->select(_appointment);
}

void AppointmentBlock::longPressed(int press) {
    if (!_pressed || press != _press) return;
    // Cleared before the drag starts, so a release that reaches the block afterwards does not open
    // the appointment as well.
    _pressed = false;
    _timeline->startDrag(this);
}

void AppointmentBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_colour);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(Qt::white);
    const int buttons = (_markDone ? 2 : 1) * kButton + kGap;
    // Right to left, the buttons stand at the left edge and the title begins after them.
    const int left = isRightToLeft() ? kPadding + buttons : kStart;
    const int full = textWidth(width());
    // Here the title and doctors line are cut, once per kept width; later paints at the same width
    // reuse them.
    const Shown& shown = shownAt(width(), true);
    const QFont bold = boldOf(font());
    const int titleHeight = qMax(QFontMetrics(bold).height(), kButton);
    p.setFont(bold);
    p.drawText(QRect(left, kPadding, full - buttons, titleHeight), Qt::AlignLeading | Qt::AlignVCenter, shown.title);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const int textLeft = isRightToLeft() ? kPadding : kStart;
    int y = kPadding + titleHeight + kGap;
    for (const QString& l : shown.notes) {
        p.drawText(QRect(textLeft, y, full, line), Qt::AlignLeading | Qt::AlignVCenter, l);
        y += line;
    }
    if (!_doctors.isEmpty()) {
        p.drawText(QRect(textLeft, y, full, line), Qt::AlignLeading | Qt::AlignVCenter, shown.doctors);
        y += line;
    }
    const int icon = 12;
    const QPixmap clock = Icons::pixmap(QStringLiteral("clock"), icon, Qt::white, devicePixelRatioF());
    const int iconX = isRightToLeft() ? width() - kStart - icon : kStart;
    p.drawPixmap(iconX, y + (line - icon) / 2, clock);
    // Left to right, the time begins at 10 + 12 + 4 = 26, after the icon. Right to left, the icon
    // is at the right and the narrower rectangle keeps the same gap of 4 before it.
    const int timeLeft = isRightToLeft() ? textLeft : kStart + icon + 4;
    p.drawText(QRect(timeLeft, y, full - icon - 4, line), Qt::AlignLeading | Qt::AlignVCenter, _time);
}

}  // namespace kalvo

#include "features/calendar/appointment_block.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/txt.h"
#include "features/calendar/appointment_status.h"
#include "features/calendar/timeline_view.h"
#include "services/localization/date_patterns.h"
#include "utils/clock.h"
#include "utils/timers.h"

namespace kalvo {

namespace {

Txt* whiteLine(const QString& text, int lines, QWidget* parent) {
    auto* line = new Txt(text, parent);
    line->setOverflow(Txt::Overflow::ellipsis);
    line->setMaxLines(lines);
    line->setTextColor(Qt::white);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

QToolButton* quickAction(const QString& key, const QString& icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setAutoRaise(true);
    b->setIcon(Icons::icon(icon, Qt::white));
    b->setIconSize(QSize(14, 14));
    return b;
}

}  // namespace

AppointmentBlock::AppointmentBlock(const Appointment& appointment, TimelineView* timeline, QWidget* parent)
    : QFrame(parent), _appointment(appointment), _timeline(timeline) {
    setObjectName(QStringLiteral("timelineBlock_") + appointment.id);
    _colour = statusColor(appointmentStatus(appointment, clock::nowMs()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 6, 6);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    auto* title = whiteLine(appointment.title(), 1, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(title, 1);
    if (!appointment.isDone) {
        _markDone = quickAction(QStringLiteral("timelineMarkDone"), QStringLiteral("check"), this);
        connect(_markDone, &QToolButton::clicked, this, [this] { _timeline->markDone(_appointment); });
        top->addWidget(_markDone);
    }
    _changeTime = quickAction(QStringLiteral("timelineChangeTime"), QStringLiteral("clock"), this);
    connect(_changeTime, &QToolButton::clicked, this, [this] { _timeline->changeTime(_appointment); });
    top->addWidget(_changeTime);
    column->addLayout(top);
    const QString line1 = appointment.subtitleLine1();
    const QString line2 = appointment.subtitleLine2();
    if (!line1.isEmpty()) column->addWidget(whiteLine(line1, 2, this));
    if (!line2.isEmpty()) column->addWidget(whiteLine(line2, 1, this));
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(4);
    auto* clockIcon = new QLabel(this);
    clockIcon->setPixmap(Icons::pixmap(QStringLiteral("clock"), 12, Qt::white, devicePixelRatioF()));
    clockIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* time = new QLabel(formatDatePattern(appointment.date, QStringLiteral("h:mm a")), this);
    time->setObjectName(QStringLiteral("timelineBlockTime"));
    time->setStyleSheet(QStringLiteral("color: white;"));
    time->setAttribute(Qt::WA_TransparentForMouseEvents);
    timeRow->addWidget(clockIcon);
    timeRow->addWidget(time);
    timeRow->addStretch(1);
    column->addLayout(timeRow);
}

void AppointmentBlock::setDimmed(bool dimmed) {
    if (_dimmed == dimmed) return;
    _dimmed = dimmed;
    if (dimmed) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.35);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

QMimeData* AppointmentBlock::mimeDataFor(const Appointment& appointment) {
    auto* data = new QMimeData;
    data->setData(kMimeType, appointment.id.toUtf8());
    return data;
}

QString AppointmentBlock::idIn(const QMimeData* data) {
    if (!data || !data->hasFormat(kMimeType)) return {};
    return QString::fromUtf8(data->data(kMimeType));
}

QPixmap AppointmentBlock::dragPixmap() const {
    const QString title = _appointment.title().trimmed().isEmpty() ? formatDatePattern(_appointment.date, QStringLiteral("h:mm a"))
                                                                     : _appointment.title();
    QFont f = font();
    f.setBold(true);
    const QFontMetrics metrics(f);
    const QSize size(qMin(metrics.horizontalAdvance(title) + 24, 260), metrics.height() + 14);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size * ratio);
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
    const int press = ++_press;
    afterInterval(Interval::longPress, this, [this, press] { longPressed(press); });
    event->accept();
}

void AppointmentBlock::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed) return QFrame::mouseReleaseEvent(event);
    _pressed = false;
    ++_press;  // the held press is over: its long-press timer does nothing
    if (rect().contains(event->position().toPoint())) _timeline->select(_appointment);
}

void AppointmentBlock::longPressed(int press) {
    if (!_pressed || press != _press) return;
    _pressed = false;
    _timeline->startDrag(this);
}

void AppointmentBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_colour);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace kalvo

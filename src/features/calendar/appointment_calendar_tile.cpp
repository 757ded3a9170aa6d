/*
 * Builds the calendar's tile for one appointment: a control at the front, a status-coloured bar,
 * the title with status and subtitle lines, then time and price. The whole layout is made in the
 * constructor from the appointment, the present time and the open panels, so later changes in
 * these need a new tile. Afterwards two paths lead out: a tap passes the tile's own copy of the
 * appointment to the callback, and the tick box goes through onDoneToggled() to the shared saving
 * of the done state.
 */
#include "features/calendar/appointment_calendar_tile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/item_title.h"
#include "common_widgets/open_panels.h"
#include "common_widgets/tap_handler.h"
#include "common_widgets/theme.h"
#include "common_widgets/txt.h"
#include "features/appointments/appointment_done_tick.h"
#include "features/appointments/appointments.h"
#include "features/calendar/appointment_status.h"
#include "services/app_state/global_settings_instance.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

Txt* elidedLine(const QString& text, const QColor& colour, int lines, QWidget* parent) {
    auto* line = new Txt(text, parent);
    line->setOverflow(Txt::Overflow::ellipsis);
    line->setMaxLines(lines);
    // An invalid colour means none was chosen, so the text keeps its default one.
    if (colour.isValid()) line->setTextColor(colour);
    return line;
}

QLabel* iconLabel(const QString& name, const QColor& colour, QWidget* parent) {
    auto* icon = new QLabel(parent);
    // Rendered at the parent's pixel ratio, so that the 14-pixel icon is sharp on scaled screens.
    icon->setPixmap(Icons::pixmap(name, 14, colour, parent->devicePixelRatioF()));
    return icon;
}

}  // namespace

AppointmentCalendarTile::AppointmentCalendarTile(const Appointment& appointment,
                                                 std::function<void(const Appointment&)> onSelect, QWidget* parent)
    : QFrame(parent), _appointment(appointment) {
    setObjectName(QStringLiteral("calendarTile_") + appointment.id);
    const AppointmentStatus status = appointmentStatus(appointment, clock::nowMs());
    const QColor colour = statusColor(status);
    // The selector names this tile, which keeps the border off its children; without it the rule
    // would also reach the bar and the labels.
    setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 6px; }").arg(objectName(), colour.name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 10, 6);
    row->setSpacing(8);
    // An appointment held by an open panel gets a button that raises the panel instead of the tick
    // box, so its done state cannot be changed from the tile. Exactly one of the two controls is
    // created.
    if (openPanels().holds(appointment.id)) {
        _front = new QToolButton(this);
        _front->setObjectName(QStringLiteral("calendarTileToFront"));
        _front->setAutoRaise(true);
        _front->setIcon(Icons::icon(QStringLiteral("switcher")));
        // Copied for the lambda, which runs long after the constructor's reference may have ended.
        const QString id = appointment.id;
        connect(_front, &QToolButton::clicked, this, [id] { openPanels().bringToFront(id); });
        row->addWidget(_front);
    } else {
        _done = new QCheckBox(this);
        _done->setObjectName(QStringLiteral("calendarTileDone"));
        // Set before connecting: toggled would otherwise fire for an appointment already done and
        // start a save while the tile is being built.
        _done->setChecked(appointment.isDone);
        connect(_done, &QCheckBox::toggled, this, &AppointmentCalendarTile::onDoneToggled);
        row->addWidget(_done);
    }
    auto* bar = new QFrame(this);
    bar->setFixedWidth(4);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colour.name()));
    row->addWidget(bar);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new ItemTitle(RecordTitle::of(appointment), 15, 130, QString(), std::nullopt, std::nullopt, this));
    // The bar and border use the status colour as it is; the icon and text use the variant meant
    // for reading.
    const QColor statusTextColour = Theme::readableText(colour);
    titleRow->addWidget(iconLabel(statusIconName(status), statusTextColour, this));
    auto* statusText = new QLabel(txt(statusTextKey(status)), this);
    statusText->setObjectName(QStringLiteral("calendarTileStatus"));
    statusText->setStyleSheet(QStringLiteral("color: %1;").arg(statusTextColour.name()));
    titleRow->addWidget(statusText);
    // The stretch takes the spare width, so the status stays beside the title.
    titleRow->addStretch(1);
    middle->addLayout(titleRow);
    const QString line1 = appointment.subtitleLine1();
    const QString line2 = appointment.subtitleLine2();
    // An empty line adds no label, so the tile closes up instead of keeping a blank row.
    if (!line1.isEmpty()) middle->addWidget(elidedLine(line1, QColor(), 1, this));
    if (!line2.isEmpty()) middle->addWidget(elidedLine(line2, Theme::colors().mutedText, 1, this));
    // The middle column has the row's only stretch and takes the spare width; time and price keep
    // to the end.
    row->addLayout(middle, 1);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(2);
    auto* timeRow = new QHBoxLayout;
    timeRow->addStretch(1);
    timeRow->addWidget(iconLabel(QStringLiteral("clock"), Theme::colors().mutedText, this));
    _time = new QLabel(formatDatePattern(appointment.date, QStringLiteral("h:mm a")), this);
    _time->setObjectName(QStringLiteral("calendarTileTime"));
    timeRow->addWidget(_time);
    trailing->addLayout(timeRow);
    // A price of zero or less gets no label. Others are rounded to whole units, so 1249.5 shows as
    // 1250 before the currency.
    if (appointment.price > 0) {
        _price = new QLabel(QString::number(qRound64(appointment.price)) + QLatin1Char(' ') +
                                globalSettings().get(GlobalSettings::kCurrency).value,
                            this);
        _price->setObjectName(QStringLiteral("calendarTilePrice"));
        _price->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        trailing->addWidget(_price);
    }
    trailing->addStretch(1);
    row->addLayout(trailing);

    // An empty callback is accepted, and a tap then does nothing.
    TapHandler::install(this, [this, onSelect = std::move(onSelect)] {
        if (onSelect) onSelect(_appointment);
    });
}

// Connected only where the tick box is created, so _done is set when this runs.
void AppointmentCalendarTile::onDoneToggled(bool done) { saveDoneTick(this, _done, _appointment, done); }

}  // namespace kalvo

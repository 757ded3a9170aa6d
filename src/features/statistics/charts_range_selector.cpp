/*
 * Builds a bar of three flat buttons and keeps their labels in step with the shared charts
 * controller. A click changes nothing here: it opens the range dialog or steps the interval on the
 * controller. The controller's observables then bring control back to refresh(), which rereads the
 * range, the interval and the periods and rewrites the labels. The widget keeps no copy of the
 * selection, so the controller remains the one source of what is shown.
 */
#include "features/statistics/charts_range_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/feed_follower.h"
#include "common_widgets/icons.h"
#include "core/settings/local_settings.h"
#include "features/statistics/charts_controller.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr char16_t kArrow = 59637;

// A push button takes its size hint from its own text and icon, not from a layout placed inside
// it, so the height needed for the stacked labels is set by hand.
QPushButton* flatButton(const QString& name) {
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(58);
    return button;
}

// Lets the mouse pass through a label that lies on a button, so that the whole button reacts.
// Returns the same label, so the call can wrap a `new`.
QLabel* passive(QLabel* label) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// One icon serves both ends: flipped left to right for the start, as drawn for the end.
QLabel* arrow(const QColor& muted, bool mirrored) {
    QPixmap pixmap = Icons::pixmap(Icons::nameFor(kArrow), 20, muted);
    if (mirrored) pixmap = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
    auto* label = passive(new QLabel);
    label->setPixmap(pixmap);
    return label;
}

// The setting decides only whether day or month comes first; the year is written in full, as in
// 31/01/2024 or 01/31/2024.
QString rangeDate(const QDateTime& date) {
    return formatDatePattern(
        date, dayOrMonthFirst(localSettings().dateFormat, QStringLiteral("dd/MM"), QStringLiteral("MM/dd")) +
                  QStringLiteral("/yyyy"));
}

}  // namespace

ChartsRangeSelector::ChartsRangeSelector(const QColor& muted, QWidget* parent) : QWidget(parent), _muted(muted) {
    setObjectName(QStringLiteral("chartsRangeSelector"));
    const QString style =
        QStringLiteral("color: %1; font-size: 12pt; font-weight: 600; letter-spacing: 0.3px;").arg(muted.name(QColor::HexArgb));

    _start = flatButton(QStringLiteral("rangeStartButton"));
    auto* startRow = new QHBoxLayout(_start);
    startRow->addWidget(arrow(muted, true));
    auto* startTexts = new QVBoxLayout;
    auto* startTitle = passive(new QLabel(txt(QStringLiteral("start"))));
    _startDate = passive(new QLabel);
    for (QLabel* l : {startTitle, _startDate}) {
        l->setStyleSheet(style);
        startTexts->addWidget(l);
    }
    startRow->addLayout(startTexts);
    startRow->addStretch();

    _interval = flatButton(QStringLiteral("rangeIntervalButton"));
    auto* middle = new QVBoxLayout(_interval);
    _intervalIcon = passive(new QLabel);
    _intervalIcon->setAlignment(Qt::AlignCenter);
    _count = passive(new QLabel);
    _count->setAlignment(Qt::AlignCenter);
    _count->setStyleSheet(style);
    middle->addWidget(_intervalIcon);
    middle->addWidget(_count);

    _end = flatButton(QStringLiteral("rangeEndButton"));
    auto* endRow = new QHBoxLayout(_end);
    endRow->addStretch();
    auto* endTexts = new QVBoxLayout;
    auto* endTitle = passive(new QLabel(txt(QStringLiteral("end"))));
    _endDate = passive(new QLabel);
    for (QLabel* l : {endTitle, _endDate}) {
        l->setStyleSheet(style);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        endTexts->addWidget(l);
    }
    endRow->addLayout(endTexts);
    endRow->addWidget(arrow(muted, false));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    // Equal stretch shares the width evenly, so the middle button stays centred when the texts
    // change length.
    row->addWidget(_start, 1);
    row->addWidget(_interval, 1);
    row->addWidget(_end, 1);

    // Both ends open the same dialog, which picks the whole range at once.
    connect(_start, &QPushButton::clicked, this, [this] { chartsCtrl().rangePicker(this); });
    connect(_end, &QPushButton::clicked, this, [this] { chartsCtrl().rangePicker(this); });
    connect(_interval, &QPushButton::clicked, this, [] { chartsCtrl().toggleInterval(); });

    ChartsController& ctrl = chartsCtrl();
    // The date and count labels are still empty here; refresh() is the one place that fills them.
    follow(this, {ctrl.selectedStart, ctrl.selectedEnd, ctrl.selectedInterval}, [this] { refresh(); });
}

void ChartsRangeSelector::refresh() {
    ChartsController& ctrl = chartsCtrl();
    _startDate->setText(rangeDate(ctrl.selectedStart()));
    _endDate->setText(rangeDate(ctrl.selectedEnd()));
    // The capitalised name is looked up as it stands; no table holds it.
    _count->setText(QString::number(ctrl.periods().size()) + QLatin1Char(' ') + txt(ctrl.intervalString()));
    // The interval's enum value is the index into the icon array: quarters is 3 and takes the
    // fourth icon. Enum and array must keep the same order and length, or the index shows a wrong
    // icon or runs past the end.
    _intervalIcon->setPixmap(
        Icons::pixmap(Icons::nameFor(kIntervalIcons[size_t(ctrl.selectedInterval())]), 20, _muted));
}

QString ChartsRangeSelector::startText() const { return _startDate->text(); }
QString ChartsRangeSelector::intervalText() const { return _count->text(); }
QString ChartsRangeSelector::endText() const { return _endDate->text(); }

}  // namespace kalvo

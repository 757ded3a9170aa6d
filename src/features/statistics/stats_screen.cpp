/*
 * Turns the figures of the charts controller into chart cards and puts off the costly parts. A
 * change of range, interval, doctor or load error runs catchUp(), which reads the figures with
 * figuresNow(), compares them with those in _shown and calls buildCards() only when they differ.
 * The cards are laid out without charts; scrolling and the layout events seen by eventFilter()
 * lead to makeChartsInView(), which has each visible card run its stored function. Those functions
 * hold copies of their figures, except for the patients' ones, which they fetch through
 * patientFiguresShown() from _shown. So _shown must be set before any card can make its chart.
 */
#include "features/statistics/stats_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/store_load_failure.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "common_widgets/inputs/wheel_guard.h"
#include "core/printed_form.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/patients/patients.h"
#include "services/app_state/global_settings_instance.h"
#include "features/statistics/chart_card.h"
#include "features/statistics/charts/chart_kit.h"
#include "features/statistics/charts/styled_bar_chart.h"
#include "features/statistics/charts/styled_line_chart.h"
#include "features/statistics/charts/styled_pie.h"
#include "features/statistics/charts/styled_radar_chart.h"
#include "features/statistics/charts/styled_stacked_chart.h"
#include "features/statistics/charts_controller.h"
#include "features/statistics/charts_range_selector.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// An empty piece still gets its space, so callers pass only pieces that have text.
QString joined(const QStringList& pieces) { return pieces.join(QLatin1Char(' ')); }

QStringList hourLabels() {
    QStringList out;
    // The date merely carries the hour, as the pattern prints no day. Label h stands at index h,
    // from 0 to 23.
    const QDate day(2000, 1, 1);
    for (int h = 0; h < 24; ++h) out.push_back(formatDatePattern(QDateTime(day, QTime(h, 0)), QStringLiteral("hh a")));
    return out;
}

// Capitalised keys that no table holds: they show as they stand.
QStringList lookedUp(const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys) out.push_back(txt(key));
    return out;
}

}  // namespace

// The follow() calls stand at the end because their callbacks use the doctor box, the scroll area
// and the flow layout made above them.
StatsScreen::StatsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statsScreen"));
    _pickRange = new QPushButton(Icons::icon(char16_t(61293)), txt(QStringLiteral("pickRange")));
    _pickRange->setObjectName(QStringLiteral("pickRange"));
    // Nothing is read back here: a newly picked range reaches the cards through selectedStart and
    // selectedEnd, which are followed below.
    connect(_pickRange, &QPushButton::clicked, this, [this] { chartsCtrl().rangePicker(this); });
    _doctors = new QComboBox;
    _doctors->setObjectName(QStringLiteral("statsDoctorBox"));
    guardWheel(_doctors);
    _doctors->setMinimumWidth(180);
    // activated comes only from a choice by the user, not from setCurrentIndex(), so refilling the
    // box never filters by itself. The item data is the doctor's id, or a null string for the
    // entry of all doctors.
    connect(_doctors, &QComboBox::activated, this,
            [this](int index) { chartsCtrl().filterByDoctor(_doctors->itemData(index).toString()); });
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 8, 10, 4);
    header->addWidget(_pickRange);
    header->addStretch();
    header->addWidget(_doctors);
    header->addSpacing(5);
    header->addWidget(new ArchiveToggle());

    QColor muted = palette().color(QPalette::WindowText);
    muted.setAlphaF(0.5f);
    _selector = new ChartsRangeSelector(muted);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 60);"));

    auto* scroll = _scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("statsCardsScroll"));
    // The cards area takes the width of the view, so the flow breaks its rows there and no
    // sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _cardsArea = new QWidget;
    _flow = new FlowLayout(_cardsArea, 0, 0);
    _flow->setLineAlignment(Qt::AlignHCenter);
    scroll->setWidget(_cardsArea);
    // A chart is made when its card comes into view: scrolled to, the view
    // grown, or the cards laid out anew.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeChartsInView(); });
    scroll->viewport()->installEventFilter(this);
    // The area is watched for its Paint event as well, which tells eventFilter() that the cards
    // have been drawn.
    _cardsArea->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(_selector);
    column->addWidget(divider);
    column->addWidget(scroll, 1);
    // Figures over records that could not be read would read as none.
    showLoadFailureInPlaceOf(scroll, {StoreLoad::of(appointments()), StoreLoad::of(expenses()),
                                      StoreLoad::of(patients())});

    // Of the three record stores only loadError is followed for the cards, so a saved record does
    // not run catchUp(), while a load that fails or recovers does. The doctors are followed as a
    // whole, since the box lists them by name.
    ChartsController& ctrl = chartsCtrl();
    follow(this, {ctrl.selectedDoctor, doctors()}, [this] { refillDoctors(); });
    // Making the cards' charts is the costly part of the screen: a kept,
    // hidden screen waits for its showing.
    _cardsFollower = follow(this,
                            {ctrl.selectedStart, ctrl.selectedEnd, ctrl.selectedInterval, ctrl.selectedDoctor,
                             appointments().loadError, expenses().loadError, patients().loadError},
                            [this] { catchUp(); }, {.whileHidden = FeedFollower::WhileHidden::wait});
}

void StatsScreen::refillDoctors() {
    // clear() and the first addItem() each change the current index; with the signals held back,
    // listeners do not take the refill for a change of doctor.
    const QSignalBlocker quiet(_doctors);
    _doctors->clear();
    _doctors->addItem(txt(QStringLiteral("allDoctors")), QString());
    doctors().present().forEach([this](const Doctor& d) { _doctors->addItem(shortName(d.title()), d.id); });
    // findData() gives -1 when the selected id is not among the entries; the box then shows entry
    // 0, all doctors. The controller's own selection is not touched here.
    const int at = _doctors->findData(chartsCtrl().selectedDoctor());
    _doctors->setCurrentIndex(at < 0 ? 0 : at);
}

// Builds without comparing with _shown, and reads the patients' figures at once instead of leaving
// them for later.
void StatsScreen::rebuild() { buildCards(figuresNow(true)); }

// Watches the viewport, the cards area and each card. It only takes note of events and passes them
// on to the base class, so none is swallowed. Several events may report the same change; that does
// no harm, since a card that has its chart is passed over.
bool StatsScreen::eventFilter(QObject* watched, QEvent* event) {
    // A card placed or sized (also when first shown), or the view resized.
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) makeChartsInView();
    // Only the area's own painting counts: the viewport and the cards send Paint events through
    // this filter too.
    if (type == QEvent::Paint && watched == _cardsArea) _cardsPainted = true;
    return QWidget::eventFilter(watched, event);
}

void StatsScreen::makeChartsInView() {
    // A hidden screen makes no charts; the Show events of the watched widgets call this again
    // later. The flag stops re-entry: activate() below moves and sizes cards, and those events
    // come straight back through eventFilter() while the loop has yet to run. The rollback clears
    // the flag on every way out.
    if (!isVisible() || _makingCharts) return;
    const QScopedValueRollback making(_makingCharts, true);
    // Cards just added have no place yet: they are placed first, so only
    // those in view get their charts.
    _flow->activate();
    const QWidget* viewport = _scroll->viewport();
    // The visible part in the coordinates of the cards area. Scrolled down by 600 in a view 1000
    // wide and 700 high, it is the rectangle at (0, 600) of 1000 by 700, so a chart place starting
    // at y 1250 is partly in view and one starting at y 1300 is not.
    const QRect inView(_cardsArea->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    for (ChartCard* card : std::as_const(_cards)) {
        // chart() is called for its effect, making the chart; the hasChart() test keeps that to
        // once a card.
        if (!card->hasChart() && card->chartGeometry().intersects(inView)) card->chart();
    }
}

void StatsScreen::showAsNew() {
    // Back to the top before the refresh, so that charts are made for the first rows and not for
    // the place where the last visit ended.
    _scroll->verticalScrollBar()->setValue(0);
    _cardsFollower->refreshNow();
}

// Has two ways: the first build leaves the patients' figures out so that the screen appears
// sooner, while later calls read everything, because only full figures can be compared with those
// shown.
void StatsScreen::catchUp() {
    if (_cards.isEmpty()) {
        // The patients' figures are for charts out of view: read once the
        // screen is drawn, unless one of those charts is made before.
        buildCards(figuresNow(false));
        // A zero timer runs once control is back in the event loop. With this as its context it is
        // dropped if the screen is destroyed first, and it reads nothing if a chart has fetched
        // the figures by then.
        QTimer::singleShot(0, this, [this] { patientFiguresShown(); });
        return;
    }
    // The cards shown stay while they would show the same.
    Figures now = figuresNow(true);
    // Not read since the screen was drawn: they are those of now.
    if (!_shown.patients) _shown.patients = now.patients;
    // Without the fill above, an unread optional would differ from a read one and the cards would
    // be rebuilt for nothing.
    if (!(now == _shown)) buildCards(now);
}

// Reads the patients at most once for each build, so the line chart and the pie share one reading.
// The reference points into _shown and holds only until buildCards() assigns that anew.
const StatsScreen::PatientFigures& StatsScreen::patientFiguresShown() {
    if (!_shown.patients) _shown.patients = patientFiguresNow();
    return *_shown.patients;
}

StatsScreen::PatientFigures StatsScreen::patientFiguresNow() {
    const ChartsController& ctrl = chartsCtrl();
    return PatientFigures{ctrl.newPatients(), ctrl.femaleMale()};
}

// Gathers everything the cards print or draw, so that comparing two results tells whether a
// rebuild would change anything. A figure added to a card belongs here too, or its change goes
// unnoticed. Without withPatients the optional stays empty, which means not read, as opposed to no
// patients.
StatsScreen::Figures StatsScreen::figuresNow(bool withPatients) {
    const ChartsController& ctrl = chartsCtrl();
    Figures f;
    const QList<Period> periods = ctrl.periods();
    f.labels.reserve(periods.size());
    for (const Period& p : periods) f.labels.push_back(p.label);
    f.appointments = qsizetype(ctrl.filteredAppointments()->size());
    f.counts = ctrl.groupedAppointments().counts();
    f.payments = ctrl.groupedPayments();
    f.expenses = ctrl.groupedExpenses();
    if (withPatients) f.patients = patientFiguresNow();
    f.doneMissed = ctrl.doneAndMissedAppointments();
    f.timeOfDay = ctrl.timeOfDayDistribution();
    f.dayOfWeek = ctrl.dayOfWeekDistribution();
    f.dayOfMonth = ctrl.dayOfMonthDistribution();
    f.monthOfYear = ctrl.monthOfYearDistribution();
    f.interval = ctrl.intervalString();
    // Kept with the figures because the payments card prints it. The setting is not followed, so
    // another currency is noticed at the next catchUp().
    f.currency = globalSettings().get(GlobalSettings::kCurrency).value;
    return f;
}

// Replaces all cards. The old ones are deleted at once, which also takes them out of the layout,
// and the list is emptied so that makeChartsInView() never meets a deleted card.
void StatsScreen::buildCards(const Figures& f) {
    for (ChartCard* card : std::as_const(_cards)) delete card;
    _cards.clear();
    _shown = f;
    // A new set counts as not yet drawn, so the charts made before its first painting keep their
    // opening animation.
    _cardsPainted = false;

    const QStringList& labels = f.labels;
    const QString interval = txt(f.interval.toLower());
    const QString n = QString::number(labels.size());
    const QString& currency = f.currency;
    const QString in = txt(QStringLiteral("in_Duration_"));
    const QString total = txt(QStringLiteral("total")) + QStringLiteral(": ");

    const QList<double>& counts = f.counts;
    const QList<double>& payments = f.payments;
    // The total in the subtitle sums the payments alone; the expenses appear only as a line in the
    // chart.
    double paid = 0;
    for (double p : payments) paid += p;
    QList<QList<double>> doneMissed;
    for (const auto& pair : f.doneMissed) doneMissed.push_back({pair[0], pair[1]});
    const QString distribution = txt(QStringLiteral("distributionOfAppointments"));

    // The cards are laid out at once; each makes its chart when it comes
    // into view (makeChartsInView). The charts' texts are read now.
    auto add = [this](const QString& title, const QString& subtitle, ChartCard::MakeChart makeChart, char16_t icon) {
        // The wrapper runs when the card asks for its chart, so _cardsPainted is read at that time
        // and not when the card is added.
        auto made = [this, makeChart = std::move(makeChart)] {
            QWidget* chart = makeChart();
            // Scrolled to later: drawn as the charts made with the screen
            // ended, whose animation ran when they were first shown. Before
            // it is shown, or the animation would stop where it began.
            if (auto* frame = qobject_cast<chart_kit::ChartFrame*>(chart); frame && _cardsPainted)
                frame->skipAnimation();
            return chart;
        };
        // The cards area owns the card as its parent; _cards holds plain pointers.
        auto* card = new ChartCard(title, subtitle, made, icon, _cardsArea);
        // A card can be moved or resized while the area keeps its size, so each card is watched
        // itself.
        card->installEventFilter(this);
        _flow->addWidget(card);
        _cards.push_back(card);
    };
    // The functions capture by value, since they run after the figures passed in may be gone. For
    // 12 appointments over 4 periods the subtitle's pieces are the total with 12, the word for
    // appointments, the word for in, 4 and the interval.
    add(joined({txt(QStringLiteral("appointmentsPer")), interval}),
        joined({total + QString::number(f.appointments), txt(QStringLiteral("appointments")), in, n, interval}),
        [labels, counts] { return new StyledBarChart(labels, counts); }, 60562);
    // The names stand in the order of the lines below: payments first, then expenses.
    const QStringList money{joined({txt(QStringLiteral("payments")), currency}),
                            joined({txt(QStringLiteral("expenses")), currency})};
    add(joined({txt(QStringLiteral("paymentsAndExpensesPer")), interval}),
        joined({total + printNumber(paid), currency, in, n, interval}),
        [labels, lines = QList<QList<double>>{payments, f.expenses}, money] {
            return new StyledLineChart(labels, lines, money);
        },
        60149);
    add(joined({txt(QStringLiteral("newPatientsPer")), interval}),
        joined({txt(QStringLiteral("acquiredPatientsIn")), n, interval}),
        [this, labels, name = txt(QStringLiteral("patients"))] {
            // Asked for inside the function, so the patients are not looked up for the sake of
            // laying out the card.
            return new StyledLineChart(labels, {patientFiguresShown().newPatients}, {name});
        },
        59158);
    add(joined({txt(QStringLiteral("doneMissedPer")), interval}),
        joined({txt(QStringLiteral("doneAndMissedAppointmentsIn")), n, interval}),
        [labels, doneMissed, names = QStringList{txt(QStringLiteral("done")), txt(QStringLiteral("all"))}] {
            return new StyledStackedChart(labels, doneMissed, names);
        },
        59861);
    // Returns a function that makes the chart later, with its own copies of the values and axes.
    // The values are wrapped in a list because the chart takes several series and here gets one.
    auto radar = [](const QList<double>& values, const QStringList& axes) -> ChartCard::MakeChart {
        return [values, axes] { return new StyledRadarChart({values}, axes); };
    };
    add(txt(QStringLiteral("timeOfDay")), distribution, radar(f.timeOfDay, hourLabels()), 59671);
    add(txt(QStringLiteral("dayOfWeek")), distribution,
        radar(f.dayOfWeek,
              lookedUp({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})),
        59583);
    QStringList days;
    // Always 31 axes, whatever the range: one lying within February still shows the days 29 to 31.
    for (int d = 1; d <= 31; ++d) days.push_back(QString::number(d));
    add(txt(QStringLiteral("dayOfMonth")), distribution, radar(f.dayOfMonth, days), 59583);
    add(txt(QStringLiteral("monthOfYear")), distribution,
        radar(f.monthOfYear, lookedUp({"January", "February", "March", "April", "May", "June", "July", "August",
                                       "September", "October", "November", "December"})),
        58225);
    // Female is at index 0 and male at index 1, in the names as in femaleMale; the two orders must
    // stay alike or the slices swap their names.
    add(txt(QStringLiteral("patientsGender")), txt(QStringLiteral("maleAndFemalePatients")),
        [this, names = std::array<QString, 2>{txt(QStringLiteral("female")), txt(QStringLiteral("male"))}] {
            const std::array<int, 2>& femaleMale = patientFiguresShown().femaleMale;
            return new StyledPie({{names[0], double(femaleMale[0])}, {names[1], double(femaleMale[1])}});
        },
        58863);
}

}  // namespace kalvo

/*
 * Builds the dashboard page: a greeting row on top, and under it either a load failure, the figure
 * tiles with a chart, or a strip of today's patients, depending on the stores and the user's
 * permissions. topNow gathers what the upper part would show into one comparable value, and fill
 * rebuilds the column from it. showAsNew compares that value with the one last shown, to avoid
 * needless rebuilding. The chart box is costly, so it survives a refill and showChartTab replaces
 * its chart only when the chart's figures differ. The chosen tab lives in the dashboard
 * controller, which the tab bar writes and showChartTab reads.
 */
#include "features/dashboard/dashboard_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "common_widgets/feed_follower.h"
#include "common_widgets/icons.h"
#include "common_widgets/item_title.h"
#include "common_widgets/payment_pill.h"
#include "common_widgets/store_load_failure.h"
#include "core/current_user.h"
#include "features/dashboard/dashboard_controller.h"
#include "features/dashboard/dashboard_square.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "services/app_state/global_settings_instance.h"
#include "features/statistics/charts/styled_bar_chart.h"
#include "features/statistics/charts/styled_line_chart.h"
#include "features/statistics/charts_controller.h"
#include "services/accounts/offline_login_service.h"
#include "services/app_state/launch.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

// Room between the "full statistics" label and its button's border, each side.
constexpr int kFullStatsPadding = 8;

// The label has no parent yet; the layout it is added to gives it one, and with that an owner.
QLabel* sized(const QString& text, qreal points, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSizeF(points);
    label->setFont(font);
    return label;
}

// A today's patient in the strip; a click opens the appointment. Each
// keeps the width of its name (up to the maximum, longer ones cut), and the
// strip scrolls when they do not all fit.
class TodayEntry : public ItemTitle {
public:
    // The entry keeps its own copy of the appointment, so a click still has one to open after the
    // controller's list has been patched or dropped.
    explicit TodayEntry(const Appointment& appointment)
        : ItemTitle(RecordTitle::of(appointment), 15, 130), _appointment(appointment) {
        setObjectName(QStringLiteral("todayPatient_") + appointment.id);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {naturalWidth(), ItemTitle::sizeHint().height()}; }
    // The minimum equals the hint, so the row cannot squeeze the names; once they need more than
    // the visible width, the scroll area scrolls.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the entry and released outside it opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            openAppointment(_appointment);
    }

private:
    Appointment _appointment;
};

// The tiles' row, scrolling sideways in a narrow window. It is as tall as
// the tiles once their fonts apply, with room kept for the scroll bar so
// that the bar never covers them.
class TileStrip : public QScrollArea {
public:
    TileStrip() {
        setObjectName(QStringLiteral("dashboardTileStrip"));
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The row is stretched to the visible width when there is room, and keeps its minimum
        // width, and so scrolls, when there is not.
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Tiles 120 high and a scroll bar 15 high give 135, whether or not the bar is showing. The
    // vertical policy is fixed, so this is the height the column gives the strip.
    QSize sizeHint() const override {
        const int tiles = widget() ? widget()->sizeHint().height() : 0;
        return {QScrollArea::sizeHint().width(), tiles + horizontalScrollBar()->sizeHint().height()};
    }
    // No minimum width, so the tiles do not stop the window from getting narrower than they are;
    // the height still may not shrink.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
};

}  // namespace

DashboardScreen::DashboardScreen(std::function<void()> openFullStats, QWidget* parent)
    : QWidget(parent), _openFullStats(std::move(openFullStats)) {
    setObjectName(QStringLiteral("dashboardScreen"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(16, 12, 16, 12);
    fill(topNow());
    // The page was filled just above, so the first refresh is left out. Only the two load errors
    // are followed here: changed figures appear at the next showAsNew.
    follow(this, {appointments().loadError, patients().loadError}, [this] { fill(topNow()); },
           {.refreshAtOnce = false});
}

// Brings the page up to date at the least cost. If a tile goes from 3 to 4, the figures differ and
// the column is refilled; if nothing differs, only the date line is rewritten and the chart
// checked.
void DashboardScreen::showAsNew() {
    const TopFigures now = topNow();
    // The strip's entries are made anew each time; the rest stays while it
    // would show the same.
    if (!_dateLine || now.strip || !(now == _topShown)) {
        fill(now);
        return;
    }
    _dateLine->setText(dateLine());
    // The chart's figures are not part of TopFigures, so an equal top says nothing about them;
    // showChartTab makes its own comparison.
    if (_charts) showChartTab();
}

// Anything the upper part shows that can change should be in this value, as showAsNew sees only
// the differences found here.
DashboardScreen::TopFigures DashboardScreen::topNow() {
    TopFigures f;
    const CurrentUserInfo& user = currentUserInfo();
    const auto member = offlineLogin().currentMember(doctors());
    f.greeting = txt(QStringLiteral("hello")) + QLatin1Char(' ') +
                 currentName(member ? std::optional<QString>(member->title()) : std::nullopt);
    f.admin = user.isAdmin();
    f.demo = launch().isDemo;
    f.charts = user.hasPermission(QStringLiteral("reports")) || f.admin;
    const DashboardController& ctrl = dashboardCtrl();
    f.loadFailure = firstLoadFailure({StoreLoad::of(appointments()), StoreLoad::of(patients())});
    // With a store that failed to load, tiles and strip stay empty, so no figures are counted from
    // it.
    if (!f.loadFailure.isEmpty()) return f;
    if (f.charts) {
        // The order is fixed: buildTopSquares reads these by index, as appointments, new patients
        // and payments. A sum of 70 becomes 70.00.
        f.tiles = {QString::number(ctrl.todayAppointments().size()), QString::number(ctrl.newPatientsToday()),
                   QString::number(ctrl.paymentsToday(), 'f', 2)};
    } else {
        // The strip is for users without charts, and only when it would have an entry; with
        // neither, the page is the top row alone.
        f.strip = user.hasPermission(QStringLiteral("appointments")) && !ctrl.todayAppointments().isEmpty();
    }
    return f;
}

// The time is that of the last fill or showAsNew; no timer here moves it on.
QString DashboardScreen::dateLine() {
    return formatDatePattern(clock::now(), QStringLiteral("MMMM d yyyy, hh:mm:a"));
}

// Rebuilds the whole column but carries a living chart box over. The new figures are stored first,
// as the base of showAsNew's next comparison.
void DashboardScreen::fill(const TopFigures& figures) {
    _topShown = figures;
    while (QLayoutItem* entry = _column->takeAt(0)) {
        // Taking an item out of the layout deletes neither the item nor its widget, so both are
        // deleted here. The chart box is spared for reuse, and a stretch has no widget, which
        // makes the delete do nothing.
        if (entry->widget() != _charts) delete entry->widget();
        delete entry;
    }
    _column->addWidget(buildTopRow(figures));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 60);"));
    _column->addWidget(divider);

    const bool charts = figures.charts && figures.loadFailure.isEmpty();
    // The chart box was spared above, so it must go here when this fill has no place for it. The
    // tab bar and chart area lie inside it, so their pointers are cleared too, and the figures
    // shown are forgotten with the chart.
    if (!charts && _charts) {
        delete _charts.data();
        _tabs = nullptr;
        _chartArea = nullptr;
        _chartShown = {};
    }
    if (!figures.loadFailure.isEmpty()) {
        _column->addWidget(new StoreLoadFailure({StoreLoad::of(appointments()), StoreLoad::of(patients())}), 1);
    } else if (charts) {
        _column->addWidget(buildTopSquares(figures));
        // A box that was kept may hold an outdated chart, so it is checked before it goes back
        // into the column.
        if (_charts)
            showChartTab();
        else
            _charts = buildDashboardCharts();
        _column->addWidget(_charts, 1);
    } else if (figures.strip) {
        _column->addWidget(buildTodayStrip());
        _column->addStretch(1);
    } else {
        _column->addStretch(1);
    }
}

// Without a current member the name is empty, and the greeting has only its first word.
QString DashboardScreen::currentName(const std::optional<QString>& memberName) {
    if (!memberName) return QString();
    return shortName(*memberName);
}

QString DashboardScreen::mode() {
    return txt(currentUserInfo().isAdmin() ? QStringLiteral("modeAdmin") : QStringLiteral("modeUser"));
}

QString DashboardScreen::dashboardMessage() {
    const bool admin = currentUserInfo().isAdmin();
    return txt(QStringLiteral("youAreCurrentlyIn")) + QLatin1Char(' ') + mode() + QLatin1Char(' ') +
           txt(QStringLiteral("mode")) + QStringLiteral(". ") + txt(QStringLiteral("youHave")) + QLatin1Char(' ') +
           txt(admin ? QStringLiteral("unRestrictedAccess") : QStringLiteral("restrictedAccess"));
}

// Also sets _dateLine to the label made here, which showAsNew later rewrites in place; the former
// label went with the old row in fill.
QWidget* DashboardScreen::buildTopRow(const TopFigures& figures) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 4);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(char16_t(60116)).pixmap(36, 36));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(sized(figures.greeting, 20, QStringLiteral("dashboardGreeting")));
    _dateLine = sized(dateLine(), 14, QStringLiteral("dashboardDateLine"));
    texts->addWidget(_dateLine);
    layout->addLayout(texts, 1);
    // A demo has no mode pill. Otherwise the pill shows the mode in short and its tooltip the full
    // sentence.
    if (!figures.demo) {
        const QColor colour = figures.admin ? accentBlue().normal : QColor::fromRgba(kUnderpaidColor);
        auto* pill = new PaymentPill(colour, txt(QStringLiteral("mode")), mode());
        pill->setObjectName(QStringLiteral("dashboardModePill"));
        pill->setToolTip(dashboardMessage());
        layout->addWidget(pill, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* DashboardScreen::buildTopSquares(const TopFigures& figures) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("dashboardSquares"));
    // The tiles share the height of the tallest, whose caption may take
    // more lines; the room the strip keeps for its scroll bar stays below.
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 8, 0, 8);
    auto* layout = new QHBoxLayout;
    column->addLayout(layout);
    column->addStretch(1);
    // value() gives an empty text for an index the list does not have, so a short list would leave
    // a tile blank rather than fail.
    layout->addWidget(
        new DashboardSquare(accentPurple(), 59601, figures.tiles.value(0), txt(QStringLiteral("appointmentsToday"))));
    layout->addWidget(
        new DashboardSquare(accentBlue(), 59158, figures.tiles.value(1), txt(QStringLiteral("newPatientsToday"))));
    layout->addWidget(
        new DashboardSquare(accentTeal(), 60157, figures.tiles.value(2), txt(QStringLiteral("paymentsMadeToday"))));
    layout->addStretch();
    auto* scroll = new TileStrip;
    // The scroll area takes ownership of the row, so deleting the strip in fill deletes the tiles
    // too.
    scroll->setWidget(row);
    return scroll;
}

// Makes the tab bar, the full statistics button and the empty area that showChartTab fills. Called
// by fill only when no chart box is alive.
QWidget* DashboardScreen::buildDashboardCharts() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("dashboardCharts"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QHBoxLayout;
    _tabs = new QTabBar;
    _tabs->setObjectName(QStringLiteral("dashboardChartTabs"));
    _tabs->setExpanding(true);
    _tabs->setDocumentMode(true);
    _tabs->addTab(Icons::icon(char16_t(59271)), txt(QStringLiteral("appointments")));
    _tabs->addTab(Icons::icon(char16_t(60157)), txt(QStringLiteral("payments")));
    strip->addWidget(_tabs, 1);
    auto* fullStats = new QPushButton(Icons::icon(char16_t(59801)), txt(QStringLiteral("fullStats")));
    fullStats->setObjectName(QStringLiteral("fullStats"));
    // The plain button's own size leaves its label against the border: room on both sides.
    fullStats->setMinimumWidth(fullStats->sizeHint().width() + 2 * kFullStatsPadding);
    connect(fullStats, &QPushButton::clicked, this, [this] {
        if (_openFullStats) _openFullStats();
    });
    strip->addWidget(fullStats);
    column->addLayout(strip);
    _chartArea = new QVBoxLayout;
    column->addLayout(_chartArea, 1);
    // Connected after the tabs are added: the first addTab makes tab 0 current and signals it,
    // which would otherwise overwrite the remembered choice of payments.
    connect(_tabs, &QTabBar::currentChanged, this, [](int index) { dashboardCtrl().selectedTab.set(index); });
    // Comes after _tabs and _chartArea are set, since showChartTab uses both.
    follow(box, {dashboardCtrl().selectedTab}, [this] { showChartTab(); });
    return box;
}

// Brings tab bar and chart in line with the controller's selected tab. Runs when that tab changes,
// when fill reuses the box and when showAsNew finds the top unchanged.
void DashboardScreen::showChartTab() {
    const int tab = dashboardCtrl().selectedTab();
    {
        // Moving the bar from code must not signal currentChanged, which would write the tab back
        // to the controller while it is being read.
        const QSignalBlocker quiet(_tabs);
        _tabs->setCurrentIndex(tab);
    }
    const ChartsController& ctrl = chartsCtrl();
    ChartFigures figures;
    figures.tab = tab;
    for (const Period& p : ctrl.periods()) figures.labels.push_back(p.label);
    // Tab 1 is the payments line chart; any other value gives the appointments bar chart, whose
    // name stays empty. The currency is part of the name, so changing it makes the payments chart
    // anew.
    if (tab == 1) {
        // Fixed English words before the currency.
        figures.name = QStringLiteral("Payments in ") + globalSettings().get(GlobalSettings::kCurrency).value;
        figures.values = ctrl.groupedPayments();
    } else {
        figures.values = ctrl.groupedAppointments().counts();
    }
    // Making a chart is the costly part of the screen: the one shown stays
    // while it would show the same.
    if (_chartBody && figures == _chartShown) return;
    delete _chartBody.data();
    if (tab == 1)
        _chartBody = new StyledLineChart(figures.labels, {figures.values}, {figures.name});
    else
        _chartBody = new StyledBarChart(figures.labels, figures.values);
    // Moved only now, as the chart above still reads the labels and values.
    _chartShown = std::move(figures);
    // Adding the chart to the area makes it a child of the chart box, so it is deleted along with
    // it.
    _chartArea->addWidget(_chartBody);
}

// fill asks for this only when topNow found appointments today. Entries follow the controller's
// order, earliest first, and are made again on every fill.
QWidget* DashboardScreen::buildTodayStrip() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("dashboardToday"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(new QLabel(txt(QStringLiteral("patientsToday"))));
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    for (const Appointment& a : dashboardCtrl().todayAppointments()) row->addWidget(new TodayEntry(a));
    // The stretch takes the spare width, so a few entries stay together at the start of the row.
    row->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dashboardTodayStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is fixed, so only the sideways scroll adapts to the number of entries.
    scroll->setFixedHeight(50);
    scroll->setWidget(strip);
    column->addWidget(scroll);
    return box;
}

}  // namespace kalvo

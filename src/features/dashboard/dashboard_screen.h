// DashboardScreen: the greeting, the date and the user's mode, and by the
// user's rights either today's three tiles with the month's two charts
// (reports permission or administrator), or a strip of today's patients
// (appointments permission, when there are any), or nothing more. It reads
// everything when built and follows only the chosen chart tab. Kept between
// visits, it reads everything again when shown again; its chart is made
// again only when what it shows changed.
#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "common_widgets/kept_screen.h"

class QTabBar;
class QVBoxLayout;

namespace kalvo {

class DashboardScreen : public QWidget, public KeptScreen {
    Q_OBJECT
public:
    // `openFullStats` shows the statistics screen.
    explicit DashboardScreen(std::function<void()> openFullStats = {}, QWidget* parent = nullptr);

    // "" without a member; otherwise the name, cut after 17 characters when
    // longer than 20.
    static QString currentName(const std::optional<QString>& memberName);
    static QString mode();
    static QString dashboardMessage();

    QTabBar* chartTabs() const { return _tabs; }
    QWidget* chartBody() const { return _chartBody; }

    void showAsNew() override;

private:
    // What the chart shows: the tab, the periods' labels, the values and
    // the line's name.
    struct ChartFigures {
        int tab = -1;
        QStringList labels;
        QList<double> values;
        QString name;
        bool operator==(const ChartFigures&) const = default;
    };

    // Everything below the greeting by the user's rights, the chart box
    // kept when there is one.
    void fill();
    QWidget* buildTopRow();
    QWidget* buildTopSquares();
    QWidget* buildDashboardCharts();
    QWidget* buildTodayStrip();
    void showChartTab();

    std::function<void()> _openFullStats;
    QVBoxLayout* _column = nullptr;
    QPointer<QWidget> _charts;
    QTabBar* _tabs = nullptr;
    QVBoxLayout* _chartArea = nullptr;
    QPointer<QWidget> _chartBody;
    ChartFigures _chartShown;
};

}  // namespace kalvo

// DashboardScreen: the greeting, the date and the user's mode, and by the
// user's rights either today's three tiles with the month's two charts
// (reports permission or administrator), or a strip of today's patients
// (appointments permission, when there are any), or nothing more. It reads
// everything when built and follows only the chosen chart tab. Kept between
// visits, it reads everything again when shown again; what it shows is
// made again only when it changed (the date line takes the time anew).
#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "common_widgets/kept_screen.h"

class QLabel;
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

    // What the screen shows but the chart and the time: the greeting, the
    // user's mode, what comes below by the user's rights and the tiles.
    struct TopFigures {
        QString greeting;
        bool admin = false;
        bool demo = false;
        bool charts = false;
        bool strip = false;
        QStringList tiles;
        // Why a table the tiles, the strip and the charts read failed to
        // load; shown in their place.
        QString loadFailure;
        bool operator==(const TopFigures&) const = default;
    };
    static TopFigures topNow();
    static QString dateLine();

    // The greeting and everything below it by the user's rights, the chart
    // box kept when there is one.
    void fill(const TopFigures& figures);
    QWidget* buildTopRow(const TopFigures& figures);
    QWidget* buildTopSquares(const TopFigures& figures);
    QWidget* buildDashboardCharts();
    QWidget* buildTodayStrip();
    void showChartTab();

    std::function<void()> _openFullStats;
    QVBoxLayout* _column = nullptr;
    TopFigures _topShown;
    QPointer<QLabel> _dateLine;
    QPointer<QWidget> _charts;
    QTabBar* _tabs = nullptr;
    QVBoxLayout* _chartArea = nullptr;
    QPointer<QWidget> _chartBody;
    ChartFigures _chartShown;
};

}  // namespace kalvo

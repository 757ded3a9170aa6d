// DashboardScreen: the greeting, the date and the user's mode, and by the
// user's rights either today's three tiles with the month's two charts
// (reports permission or administrator), or a strip of today's patients
// (appointments permission, when there are any), or nothing more. It reads
// everything when built and follows only the chosen chart tab.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QTabBar;
class QVBoxLayout;

namespace kalvo {

class DashboardScreen : public QWidget {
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

private:
    QWidget* buildTopRow();
    QWidget* buildTopSquares();
    QWidget* buildDashboardCharts();
    QWidget* buildTodayStrip();
    void showChartTab();

    std::function<void()> _openFullStats;
    QTabBar* _tabs = nullptr;
    QVBoxLayout* _chartArea = nullptr;
    QWidget* _chartBody = nullptr;
};

}  // namespace kalvo

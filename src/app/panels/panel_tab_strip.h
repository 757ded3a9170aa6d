// The panel's tab strip: the tabs (the selected one with its title, the
// others with their icon only) between a previous and a next arrow.
#pragma once

#include <QWidget>

#include "app/panels/panel_tab.h"

class QTabBar;
class QToolButton;

namespace kalvo {

class PanelTabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 39;
    static constexpr int kArrowRoom = 25;

    explicit PanelTabStrip(QWidget* parent = nullptr);

    void showTabs(const QList<PanelTab>& tabs, int current, bool isNew);
    QTabBar* tabBar() const { return _bar; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }

protected:
    // Opaque, as the panel's body is: the list under the panel must not
    // show through beside the tabs.
    void paintEvent(QPaintEvent* event) override;

signals:
    void tabChosen(int index);
    void previousRequested();
    void nextRequested();

private:
    QTabBar* _bar;
    QToolButton* _previous;
    QToolButton* _next;
    QWidget* _previousRoom;
    QWidget* _nextRoom;
    int _current = 0;
    bool _filling = false;
};

}  // namespace kalvo

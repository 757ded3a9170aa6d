/*
 * Shows the tabs and arrows that showTabs is given and reports clicks as signals, without moving
 * to another tab by itself. A chosen tab goes out as tabChosen while the bar returns to the index
 * last shown; the choice appears once showTabs is called with it. The strip remembers that index
 * in _current, and _filling marks bar changes made by the code so that they are not taken for
 * clicks.
 */
#include "app/panels/panel_tab_strip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include "app/panels/panel_tab_rules.h"
#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"

namespace kalvo {

PanelTabStrip::PanelTabStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("panelTabStrip"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto arrow = [this](const char* name, const QString& icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setFixedWidth(kArrowRoom);
        b->setIcon(Icons::icon(icon));
        return b;
    };
    // A blank as wide as an arrow. Either the arrow or its blank is visible, so the tabs do not
    // shift when an arrow comes or goes.
    auto room = [this] {
        auto* w = new QWidget(this);
        w->setFixedWidth(kArrowRoom);
        return w;
    };
    _previous = arrow("panelTabPrevious", Icons::previousChevron(layoutDirection()));
    _next = arrow("panelTabNext", Icons::nextChevron(layoutDirection()));
    _previousRoom = room();
    _nextRoom = room();

    _bar = new QTabBar(this);
    _bar->setObjectName(QStringLiteral("panelTabs"));
    _bar->setDrawBase(false);
    _bar->setExpanding(false);
    _bar->setUsesScrollButtons(true);
    _bar->setElideMode(Qt::ElideRight);

    row->addWidget(_previous);
    row->addWidget(_previousRoom);
    row->addWidget(_bar, 1);
    row->addWidget(_next);
    row->addWidget(_nextRoom);

    connect(_previous, &QToolButton::clicked, this, &PanelTabStrip::previousRequested);
    connect(_next, &QToolButton::clicked, this, &PanelTabStrip::nextRequested);
    connect(_bar, &QTabBar::currentChanged, this, [this](int index) {
        // The bar also sends this signal when code changes its tabs, and sends -1 when it has none
        // left.
        if (_filling || index < 0 || index == _current) return;
        // The strip shows the chosen index only once the panel says so.
        const int shown = _current;
        _filling = true;
        _bar->setCurrentIndex(shown);
        _filling = false;
        // Sent after the bar is set back, so that a handler calling showTabs at once has the last
        // word on the selection.
        emit tabChosen(index);
    });
}

void PanelTabStrip::showTabs(const QList<PanelTab>& tabs, int current, bool isNew) {
    // Removing, adding and selecting tabs can each change the bar's current index, which would
    // otherwise go out as tabChosen.
    _filling = true;
    _current = current;
    while (_bar->count() > tabs.size()) _bar->removeTab(_bar->count() - 1);
    for (int i = 0; i < tabs.size(); ++i) {
        // Tabs already in the bar are reused and relabelled; only the difference in number is
        // added here or removed above.
        if (i >= _bar->count()) _bar->addTab(QString());
        const bool selected = i == current;
        _bar->setTabText(i, selected ? txt(tabs[i].title) : QString());
        _bar->setTabIcon(i, Icons::icon(tabs[i].icon));
        _bar->setTabToolTip(i, txt(tabs[i].title));
        _bar->setTabEnabled(i, panel_tabs::isEnabled(tabs[i], isNew));
    }
    if (current >= 0 && current < _bar->count()) _bar->setCurrentIndex(current);
    _filling = false;

    // For a new record with three tabs, the last needing a save, index 0 shows only the next arrow
    // and index 1 only the previous one.
    const bool previous = panel_tabs::hasPrevious(current);
    const bool next = panel_tabs::hasNext(tabs, current, isNew);
    _previous->setVisible(previous);
    _previousRoom->setVisible(!previous);
    _next->setVisible(next);
    _nextRoom->setVisible(!next);
}

void PanelTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::colors().surface);
}

}  // namespace kalvo

/*
 * Builds the menu as a snapshot of the open panels: the constructor sorts a copy of the list and
 * gives each panel a row widget wrapped in a widget action. A click passes from the row to its
 * action, whose handler closes the menu, checks that the panel still exists and brings it to the
 * front through the routes. Panels opened or closed while the menu is up do not change its rows.
 */
#include "app/panels/panel_switcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWidgetAction>
#include <algorithm>

#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "common_widgets/progress_ring.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// A menu row of our own: a widget action's row does not trigger its action
// when clicked, so the row does.
class SwitcherRow : public QWidget {
public:
    SwitcherRow(QAction* action, QWidget* parent) : QWidget(parent), _action(action) {
        setMouseTracking(true);
    }

protected:
    // The release counts only with the left button and inside the row, so pressing a row and
    // dragging off it chooses nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            _action->trigger();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    QAction* _action;
};

}  // namespace

// A title set on the panel wins over the title of its working record.
QString PanelSwitcher::itemText(const Panel& panel) {
    const QString name = panel.title ? *panel.title : panel.subject().title().title;
    return txt(panel.storeSingularName()) + QStringLiteral(": ") + name;
}

PanelSwitcher::PanelSwitcher(const std::shared_ptr<Panel>& current, QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("panelSwitcherMenu"));
    // Sorting a copy leaves the order of the open list alone. The sort is stable, so panels
    // created at the same moment keep their order from that list.
    PanelList sorted = routes().panels();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->createdAt > b->createdAt; });
    for (const auto& panel : sorted) {
        auto* action = new QWidgetAction(this);
        auto* row = new SwitcherRow(action, this);
        row->setObjectName(QStringLiteral("panelSwitcherItem"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 6, 10, 6);
        layout->setSpacing(8);
        auto* icon = new QLabel(row);
        icon->setPixmap(Icons::pixmap(panel->icon, 16, QColor(), devicePixelRatioF()));
        auto* text = new QLabel(itemText(*panel), row);
        QFont f = text->font();
        if (panel == current) f.setWeight(QFont::Medium);
        text->setFont(f);
        layout->addWidget(icon);
        layout->addWidget(text, 1);
        // The ring takes the place of the add or edit mark while the panel is busy, so a row shows
        // one or the other.
        if (panel->busy()) {
            auto* ring = new ProgressRing(row);
            ring->setFixedSize(20, 20);
            layout->addWidget(ring);
        } else {
            auto* state = new QLabel(row);
            state->setPixmap(Icons::pixmap(panel->isNewRecord() ? QStringLiteral("add") : QStringLiteral("edit"), 16,
                                           QColor(), devicePixelRatioF()));
            layout->addWidget(state);
        }
        if (panel == current) {
            QColor selected = Theme::colors().accent;
            selected.setAlphaF(0.15f);
            // The tint is the palette's window colour, which a plain child widget paints only with
            // the background fill turned on.
            row->setAutoFillBackground(true);
            QPalette pal = row->palette();
            pal.setColor(QPalette::Window, selected);
            row->setPalette(pal);
        }
        action->setDefaultWidget(row);
        action->setCheckable(true);
        action->setChecked(panel == current);
        // Held weakly so that the menu does not keep a closed panel alive; choosing such a row
        // just closes the menu.
        std::weak_ptr<Panel> weak = panel;
        connect(action, &QAction::triggered, this, [this, weak] {
            close();
            auto chosen = weak.lock();
            if (!chosen) return;
            const PanelList& open = routes().panels();
            // The position is looked up at the click in the routes' own order, since the row's
            // place in the sorted menu is a different number. It is -1 when the panel has left the
            // list but something still holds it.
            const int index = open.indexOf(chosen);
            if (index >= 0) routes().bringPanelToFront(index);
        });
        addAction(action);
    }
}

void PanelSwitcher::leaveEvent(QEvent* event) {
    QMenu::leaveEvent(event);
    close();
}

}  // namespace kalvo

/*
 * Answers the shared widgets' questions about open panels by searching the current list in
 * routes() by record id, and passes changes of that list on.
 */
#include "app/panels/data_table_panels.h"

#include "app/shell/routes.h"

namespace kalvo {

bool PanelStackPanels::any() const { return !routes().panels().isEmpty(); }

bool PanelStackPanels::holds(const QString& recordId) const {
    for (const auto& panel : routes().panels()) {
        if (panel->recordId() == recordId) return true;
    }
    return false;
}

void PanelStackPanels::bringToFront(const QString& recordId) {
    const auto& open = routes().panels();
    for (int i = 0; i < int(open.size()); ++i) {
        // Returns right after the call, so the loop does not go on over a list that may have been
        // reordered. An id without a panel does nothing.
        if (open[i]->recordId() == recordId) return routes().bringPanelToFront(i);
    }
}

Subscription PanelStackPanels::follow(std::function<void()> changed) {
    return routes().panels.stream().listen([changed = std::move(changed)](const PanelList&) { changed(); });
}

}  // namespace kalvo

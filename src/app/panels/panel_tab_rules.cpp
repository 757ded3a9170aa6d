/*
 * Answers from the tab list and the new-record flag alone, keeping no state.
 */
#include "app/panels/panel_tab_rules.h"

namespace kalvo::panel_tabs {

bool isEnabled(const PanelTab& tab, bool isNew) { return !(tab.requiresSaved && isNew); }

int enabledCount(const QList<PanelTab>& tabs, bool isNew) {
    int n = 0;
    for (const auto& t : tabs) n += isEnabled(t, isNew) ? 1 : 0;
    return n;
}

int nextEnabled(const QList<PanelTab>& tabs, int current, bool isNew) {
    for (int i = current + 1; i < tabs.size(); ++i) {
        if (isEnabled(tabs[i], isNew)) return i;
    }
    return 0;
}

bool hasPrevious(int current) { return current > 0; }

// Compares a position with a count, so disabled tabs must stand last: of three tabs with the last
// disabled, the count is 2 and index 1 has no next.
bool hasNext(const QList<PanelTab>& tabs, int current, bool isNew) {
    return current < enabledCount(tabs, isNew) - 1;
}

}  // namespace kalvo::panel_tabs

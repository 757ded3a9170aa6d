// Which tabs of a panel can be chosen: a tab that needs a saved record is
// disabled while the record is new.
#pragma once

#include <QList>

#include "app/panels/panel_tab.h"

namespace kalvo::panel_tabs {

bool isEnabled(const PanelTab& tab, bool isNew);
int enabledCount(const QList<PanelTab>& tabs, bool isNew);
// The next enabled tab after `current`; after the last one, the first tab.
int nextEnabled(const QList<PanelTab>& tabs, int current, bool isNew);
bool hasPrevious(int current);
bool hasNext(const QList<PanelTab>& tabs, int current, bool isNew);

}  // namespace kalvo::panel_tabs

/*
 * Fills the panel questions a table's hooks leave open with answers read live from routes(), and
 * refreshes a table whenever the panel list changes.
 */
#include "app/data_table_panels.h"

#include <QObject>

#include "app/routes.h"
#include "common_widgets/data_table.h"

namespace kalvo {

namespace {

// Keeps the subscription as long as the table it is a child of.
class PanelStackFollower : public QObject {
public:
    explicit PanelStackFollower(DataTable* table) : QObject(table) {
        _subscription = routes().panels.stream().listen([table](const PanelList&) { table->refresh(); });
    }

private:
    Subscription _subscription;
};

}  // namespace

DataTableHooks withPanelStack(DataTableHooks hooks) {
    // A hook the caller has set is kept; only an empty one gets the default, which looks at the
    // panels anew on each call.
    if (!hooks.anyPanelOpen) hooks.anyPanelOpen = [] { return !routes().panels().isEmpty(); };
    if (!hooks.panelOpenFor) hooks.panelOpenFor = [](const QString& id) {
        for (const auto& panel : routes().panels()) {
            if (panel->recordId() == id) return true;
        }
        return false;
    };
    return hooks;
}

void followPanelStack(DataTable* table) {
    if (!table) return;
    // No pointer is kept, because the table owns the follower as its QObject parent.
    new PanelStackFollower(table);
}

}  // namespace kalvo

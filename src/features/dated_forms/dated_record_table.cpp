/*
 * Gathers the settings shared by the tables of dated records, turning the caller's callbacks into
 * a command, a row click and a menu entry.
 */
#include "features/dated_forms/dated_record_table.h"

#include <QFrame>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/data_table/archive_selected.h"
#include "common_widgets/icons.h"
#include "services/localization/localization.h"

namespace kalvo {

DataTableOptions datedRecordTableOptions(DataTableArchiving archiving, std::function<void()> notify,
                                         DatedRecordActions actions) {
    DataTableAction add;
    add.icon = Icons::icon(QStringLiteral("add"));
    add.title = txt(QStringLiteral("add"));
    // Each callback is moved out of the actions once, into the part that uses it. This one is
    // called without a check, so the caller must set it.
    add.onPressed = [addNew = std::move(actions.addNew)](const QStringList&) { addNew(); };

    auto* gap = new QWidget;
    gap->setFixedWidth(5);

    DataTableOptions options;
    options.store = archiving;
    options.actions = {add, archiveSelected(archiving)};
    options.onSelect = std::move(actions.open);
    options.furtherActions = {gap, new ArchiveToggle(std::move(notify))};
    options.compact = true;
    options.itemActions = {
        ItemAction{Icons::icon(QStringLiteral("phone")), txt(actions.callTextKey), std::move(actions.call)},
    };
    // The minus one makes the order descending, so 2024-03-02 stands above 2024-02-28.
    options.initialSortDirection = -1;
    options.defaultSortKey = QStringLiteral("byDate");
    return options;
}

}  // namespace kalvo

/*
 * Supplies makeDatedRecordPanel with what is particular to a lab order: the LabworkEditing widget,
 * the icon and the two text keys. Opening passes the shared lab orders store and hands the panel
 * to routes().
 */
#include "app/panels/labwork_panel.h"

#include "app/panels/dated_record_panel.h"
#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "features/labwork/labwork_editing.h"
#include "features/labwork/labworks.h"

namespace kalvo {

std::shared_ptr<Panel> makeLabworkPanel(const std::optional<Labwork>& labwork, Labworks& store) {
    return makeDatedRecordPanel<LabworkEditing>(
        labwork, store,
        {Icons::nameFor(Icons::kLabworks), QStringLiteral("newLabwork"), QStringLiteral("labwork")});
}

void openLabworkPanel(const std::optional<Labwork>& labwork) {
    routes().openPanel(makeLabworkPanel(labwork, labworks()));
}

}  // namespace kalvo

#include "app/panels/labwork_panel.h"

#include "app/panels/panel.h"
#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "features/labwork/labworks.h"
#include "features/labwork/labwork_editing.h"
#include "services/localization/localization.h"

namespace kalvo {

std::shared_ptr<Panel> makeLabworkPanel(const std::optional<Labwork>& labwork, Labworks& store) {
    // A separate record made from the JSON form (its date in whole hours):
    // the tab edits it, and only Save hands (a copy of) it on.
    Labwork working = Labwork::fromJson(labwork ? labwork->toJson() : Model::Json::object());
    const QString title = store.find(working.id) ? working.title() : txt(QStringLiteral("newLabwork"));
    std::shared_ptr<Panel> panel =
        Panel::create(Icons::nameFor(Icons::kLabworks), std::move(working), store, {}, title);

    // The panel owns the record; the tab is built only while it is shown.
    Labwork* model = panel->model<Labwork>();
    PanelTab order;
    order.title = QStringLiteral("labwork");
    order.icon = QStringLiteral("edit");
    order.body = [model, &store] { return new LabworkEditing(*model, store); };
    panel->tabs = {order};
    return panel;
}

void openLabworkPanel(const std::optional<Labwork>& labwork) {
    routes().openPanel(makeLabworkPanel(labwork, labworks()));
}

}  // namespace kalvo

/*
 * Shows one button per action of the controller and rebuilds the whole row whenever the busy flag,
 * the network's enabled state or the local settings report a change.
 */
#include "app/shell/network_actions.h"

#include <QPushButton>

#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "core/settings/local_settings.h"
#include "services/app_state/network.h"
#include "services/app_state/network_actions_controller.h"

namespace kalvo {

NetworkActions::NetworkActions(QWidget* parent) : QWidget(parent) {
    _flow = new FlowLayout(this, 6, 6);
    _flow->setContentsMargins(3, 3, 3, 3);
    auto again = [this](const auto&) { refresh(); };
    _following.push_back(networkActions().busy.stream().listen(again));
    _following.push_back(network().enabled.stream().listen(again));
    _following.push_back(localSettings().stream().listen(again));
    refresh();
}

void NetworkActions::refresh() {
    // takeAt gives up only the layout entry, so the button is deleted separately, and later,
    // because its own click may have led to this refresh.
    while (QLayoutItem* item = _flow->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const bool busy = networkActions().busy();
    for (const NetworkAction& action : networkActions().actions) {
        auto* button = new QPushButton(Icons::icon(action.icon), action.text, this);
        button->setEnabled(!busy);
        // The handler holds its own copy of the callback and so does not depend on the
        // controller's list.
        connect(button, &QPushButton::clicked, this, [run = action.onPressed] {
            if (run) run();
        });
        _flow->addWidget(button);
    }
}

int NetworkActions::shownActions() const { return _flow->count(); }

}  // namespace kalvo

/*
 * Wires the shared record table to the lab orders store: the table reports row ids, and the
 * actions here turn them back into orders to open or call.
 */
#include "features/labwork/labworks_screen.h"

#include <QVBoxLayout>

#include "features/dated_forms/dated_record_table.h"
#include "features/labwork/labworks.h"
#include "features/wiring/record_openers.h"
#include "services/url_opener/url_opener.h"

namespace kalvo {

LabworksScreen::LabworksScreen(QWidget* parent) : LabworksScreen(labworks(), parent) {}

LabworksScreen::LabworksScreen(Labworks& labworksStore, QWidget* parent) : QWidget(parent), _labworks(labworksStore) {
    setObjectName(QStringLiteral("labworksScreen"));
    DatedRecordActions actions;
    actions.addNew = [] { openLabwork(std::nullopt); };
    actions.open = [this](const QString& id) {
        // The check matters because openLabwork() without an order starts a new one: an id no
        // longer in the store must open nothing, not an empty panel.
        if (std::optional<Labwork> labwork = _labworks.get(id)) openLabwork(labwork);
    };
    actions.callTextKey = QStringLiteral("callLaboratory");
    actions.call = [this](const QString& id) { callLaboratory(id); };
    _table = datedRecordTable(_labworks, std::move(actions), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_table);
}

// Does nothing for an id the store does not find.
void LabworksScreen::callLaboratory(const QString& labworkId) const {
    // The stored number as it is, also an empty one.
    if (const Labwork* labwork = _labworks.find(labworkId)) openExternalLink(telLink(labwork->phoneNumber));
}

void LabworksScreen::showAsNew() { _table->showAsNew(); }

}  // namespace kalvo

// The editing panel of a receipt or a lab order: one tab, the record's
// details, over a working copy saved through its store.
#pragma once

#include <memory>
#include <optional>

#include "app/panels/panel.h"
#include "core/model.h"
#include "services/localization/localization.h"

namespace kalvo {

// What tells the two kinds' panels apart.
struct DatedRecordPanelLabels {
    QString icon;      // the panel's icon name
    QString newTitle;  // text key of the title while the store does not hold the copy
    QString tabTitle;  // text key of the one tab
};

// The panel over a working copy of `record` (a new record when none),
// titled `labels.newTitle` while `store` does not hold the copy's id and
// with the record's date otherwise; not opened yet. The store outlives it.
// `Editing` is the tab's widget, made from the copy and the store.
template <typename Editing, typename Record, typename RecordStore>
std::shared_ptr<Panel> makeDatedRecordPanel(const std::optional<Record>& record, RecordStore& store,
                                            const DatedRecordPanelLabels& labels) {
    // A separate record made from the JSON form (its date in whole hours):
    // the tab edits it, and only Save hands (a copy of) it on.
    Record working = Record::fromJson(record ? record->toJson() : Model::Json::object());
    const QString title = store.find(working.id) ? working.title() : txt(labels.newTitle);
    std::shared_ptr<Panel> panel = Panel::create(labels.icon, std::move(working), store, {}, title);

    // The panel owns the record; the tab is built only while it is shown.
    Record* model = panel->model<Record>();
    PanelTab details;
    details.title = labels.tabTitle;
    details.icon = QStringLiteral("edit");
    details.body = [model, &store] { return new Editing(*model, store); };
    panel->tabs = {details};
    return panel;
}

}  // namespace kalvo

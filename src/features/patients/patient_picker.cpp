#include "features/patients/patient_picker.h"

#include <QVBoxLayout>

#include "common_widgets/feed_follower.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "common_widgets/store_load_failure.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// Read in place: the list needs each patient's id and name only, and a
// copy of every record took a third of a second at 100,000 patients.
TagInputItems visiblePatients() {
    const Patients& store = patients();
    TagInputItems items;
    items.reserve(store.records().size());
    store.forEachFiltered([&](const Patient& p) { items << TagInputItem{p.id, p.title()}; });
    return items;
}

}  // namespace

PatientPicker::PatientPicker(const std::optional<QString>& patientID,
                             std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fieldAppointmentPatient"));
    TagInputWidget::Parameters p;
    p.suggestions = visiblePatients();
    // A patient no longer stored (deleted) gets no chip: a nameless chip
    // would fill the one place and hide the box to choose another in.
    if (patientID && !patientID->isEmpty()) {
        if (const Patient* patient = patients().find(*patientID))
            p.initialTags << TagInputItem{*patientID, patient->title()};
    }
    p.strict = true;
    p.limit = 1;
    p.placeholder = txt(QStringLiteral("selectPatient"));
    p.onChanged = [onChanged = std::move(onChanged)](const TagInputItems& tags) {
        if (!onChanged) return;
        onChanged(tags.isEmpty() ? std::nullopt : std::optional<QString>(tags.first().value));
    };
    // An unknown id opens a new patient.
    p.onTagTap = [](const TagInputItem& tag) { openPatient(patients().get(tag.value)); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _input = new TagInputWidget(std::move(p), this);
    layout->addWidget(_input);
    // A patients table that could not be read is no empty list to choose
    // from; once it is read again, its patients are offered.
    showLoadFailureInPlaceOf(_input, {StoreLoad::of(patients())});
    follow(this, {patients().loadError}, [this] { refreshSuggestions(); }, {.refreshAtOnce = false});
}

void PatientPicker::refreshSuggestions() { _input->setSuggestions(visiblePatients()); }

}  // namespace kalvo

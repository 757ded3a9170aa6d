/*
 * Lets the user pick doctors as chips that carry the doctor's id as value and the name as text.
 * The chosen ids come in once, and every change hands the owner the whole new list of ids. The
 * suggestions are rebuilt from the doctors store whenever it changes.
 */
#include "features/doctors/operators_picker.h"

#include <QVBoxLayout>

#include "common_widgets/inputs/tag_input_widget.h"
#include "common_widgets/store_load_failure.h"
#include "features/doctors/doctors.h"
#include "features/wiring/record_openers.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

TagInputItems presentDoctors() {
    TagInputItems items;
    // Takes the present doctors without asking locked(), so doctors reserved to other users are
    // offered too.
    doctors().present().forEach([&](const Doctor& d) { items << TagInputItem{d.id, d.title()}; });
    return items;
}

}  // namespace

OperatorsPicker::OperatorsPicker(const QStringList& selectedIDs, std::function<void(const QStringList&)> onChanged,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fieldOperators"));
    TagInputItems chips;
    for (const QString& id : selectedIDs) {
        const Doctor* doctor = doctors().find(id);
        // An id without a doctor still gets a chip, with no name. Skipping it would drop the id
        // from the list at the next change.
        chips << TagInputItem{id, doctor ? doctor->title() : QString()};
    }
    TagInputWidget::Parameters p;
    p.suggestions = presentDoctors();
    p.initialTags = chips;
    p.strict = true;
    p.limit = 999;
    p.placeholder = txt(QStringLiteral("selectDoctors"));
    p.onChanged = [onChanged = std::move(onChanged)](const TagInputItems& tags) {
        QStringList ids;
        for (const TagInputItem& t : tags) ids << t.value;
        // The owner may pass an empty function, and calling that would throw.
        if (onChanged) onChanged(ids);
    };
    // An unknown id opens a new doctor.
    p.onTagTap = [](const TagInputItem& tag) { openDoctor(doctors().get(tag.value)); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _input = new TagInputWidget(std::move(p), this);
    layout->addWidget(_input);
    // A doctors table that could not be read is no empty list to choose from.
    showLoadFailureInPlaceOf(_input, {StoreLoad::of(doctors())});
    // The events are not looked at; any change rebuilds all suggestions. The names on the first
    // chips were read once, above.
    _doctorChanges = doctors().observableDict.stream().listen([this](const DictEvents&) {
        _input->setSuggestions(presentDoctors());
    });
}

}  // namespace kalvo

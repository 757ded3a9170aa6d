// PatientPicker: the patient of an appointment, as a strict chip input of
// one chip over the patients the current user may see (key
// "fieldAppointmentPatient"). It reports the chosen id, or none. An id of
// no stored patient shows as no chip, with the box to choose one.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace kalvo {

class TagInputWidget;

class PatientPicker : public QWidget {
    Q_OBJECT
public:
    PatientPicker(const std::optional<QString>& patientID,
                  std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent = nullptr);

    // The owner rebuilt: the suggestions are taken again from the store.
    void refreshSuggestions();

    TagInputWidget* input() const { return _input; }

private:
    TagInputWidget* _input;
};

}  // namespace kalvo

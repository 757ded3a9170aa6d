#include "features/patients/patient_dental_notes.h"

#include <QVBoxLayout>

#include "teeth_selector/dental_chart.h"
#include "teeth_selector/teeth_selector.h"

namespace kalvo {

namespace {
constexpr int kChartHeight = 640;
}

std::optional<QString> PatientToothNotes::toothNote(const QString& id) const {
    const auto found = _patient.teeth.constFind(id);
    if (found == _patient.teeth.cend()) return std::nullopt;
    return *found;
}

PatientDentalNotes::PatientDentalNotes(Patient& patient, QWidget* parent) : QWidget(parent), _notes(patient) {
    setObjectName(QStringLiteral("patientDentalNotes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _chart = new DentalChart(_notes, this);
    // The chart fills what it is given; in the panel's scrolling body that
    // is only what it asks for.
    _chart->setMinimumHeight(kChartHeight);
    layout->addWidget(_chart);
}

}  // namespace kalvo

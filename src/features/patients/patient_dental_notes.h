// The dental notes tab of the patient panel: the patient's dental chart over
// the panel's working copy, so a note saved on a tooth's card goes into the
// copy's `teeth` and is stored only with the panel's Save.
#pragma once

#include <QWidget>

#include "features/patients/patient.h"
#include "teeth_selector/dental_chart_patient.h"

namespace kalvo {

class DentalChart;

// The chart's view of a patient record.
class PatientToothNotes : public DentalChartPatient {
public:
    explicit PatientToothNotes(Patient& patient) : _patient(patient) {}

    int age() const override { return _patient.age(); }
    QStringList notedTeeth() const override { return _patient.teeth.keys(); }
    std::optional<QString> toothNote(const QString& id) const override;
    void setToothNote(const QString& id, const QString& note) override { _patient.teeth.insert(id, note); }

private:
    Patient& _patient;
};

class PatientDentalNotes : public QWidget {
    Q_OBJECT
public:
    // `patient` is the panel's working copy and outlives the tab.
    explicit PatientDentalNotes(Patient& patient, QWidget* parent = nullptr);

    DentalChart* chart() const { return _chart; }

private:
    PatientToothNotes _notes;
    DentalChart* _chart;
};

}  // namespace kalvo

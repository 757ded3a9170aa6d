// What the patient's dental chart reads and writes of a patient: the age and
// the note per tooth. The chart edits the panel's working copy through it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kalvo {

class DentalChartPatient {
public:
    virtual ~DentalChartPatient() = default;
    // Whole years, as the patient record counts them.
    virtual int age() const = 0;
    // The ids that have an entry in the tooth-note map, an empty note included.
    virtual QStringList notedTeeth() const = 0;
    // The note of a tooth, or nothing when it has no entry.
    virtual std::optional<QString> toothNote(const QString& id) const = 0;
    virtual void setToothNote(const QString& id, const QString& note) = 0;
};

}  // namespace kalvo

// The plain-text export of patients: one line per patient holding the
// chosen fields in the fixed order name, phone, age, gender, total payments,
// joined by "," as they are (no quoting), lines joined by "\n".
#pragma once

#include <QList>
#include <QString>

namespace kalvo {

class Patient;

struct PatientExportFields {
    bool name = true;
    bool phone = true;
    bool age = false;
    bool gender = false;
    bool totalPayments = false;
};

QString patientExportLine(const Patient& patient, const PatientExportFields& fields);
QString patientExportText(const QList<Patient>& patients, const PatientExportFields& fields);

}  // namespace kalvo

/*
 * Builds the export text from the bottom up: one function turns a patient into a line from the
 * fields switched on, the other calls it per patient in list order.
 */
#include "features/patients/patient_export.h"

#include <QStringList>

#include "core/printed_form.h"
#include "features/patients/patient.h"

namespace kalvo {

QString patientExportLine(const Patient& patient, const PatientExportFields& fields) {
    QStringList values;
    if (fields.name) values << patient.title();
    if (fields.phone) values << patient.phone;
    if (fields.age) values << QString::number(patient.age());
    if (fields.gender) values << QString::number(patient.gender);
    if (fields.totalPayments) values << printNumber(patient.paymentsMade());
    return values.join(QLatin1Char(','));
}

// No line break follows the last patient, and an empty list gives an empty text.
QString patientExportText(const QList<Patient>& patients, const PatientExportFields& fields) {
    QStringList lines;
    for (const Patient& p : patients) lines << patientExportLine(p, fields);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kalvo

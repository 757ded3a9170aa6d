/*
 * Works out the text and place of the printed blocks in two steps. The facts are first copied out
 * of the appointment, then matched with the layout's blocks by type, in the layout's order. Blocks
 * without content are passed over, while a number that cannot be read ends the whole run with an
 * exception.
 */
#include "features/prescriptions/prescription_content.h"

#include "features/appointments/appointment.h"
#include "features/patients/patient.h"
#include "services/localization/date_patterns.h"

namespace kalvo {

PrescriptionFacts PrescriptionFacts::of(const Appointment& appointment, const QString& dateFormat) {
    PrescriptionFacts facts;
    // Without a patient the age stays 0, so a reader must test patientName first, as blocksFor
    // does.
    if (const Patient* patient = appointment.findPatient()) {
        facts.patientName = patient->title();
        facts.patientAge = patient->age();
    }
    for (const Doctor& doctor : appointment.operators()) facts.doctorNames << doctor.title();
    // The printed labels are English, and so are the date's digits.
    facts.date = formatDatePattern(appointment.date, dateFormat, QStringLiteral("en"));
    facts.prescriptions = appointment.prescriptions;
    return facts;
}

namespace prescription_content {

namespace {

// The message names the block and the key, as in: A "date" block has no number as "x".
double numberOf(const PrescriptionBlock& block, const char* key) {
    if (const auto value = block.number(key)) return *value;
    throw PrescriptionLayoutError(std::string("A \"") + block.type().toStdString() + "\" block has no number as \"" +
                                  key + "\"");
}

}  // namespace

std::vector<PrintedBlock> blocksFor(const PrescriptionBlocks& blocks, const PrescriptionFacts& facts) {
    std::vector<PrintedBlock> out;
    for (const PrescriptionBlock& block : blocks) {
        PrintedBlock printed;
        // Read before the type is looked at, so a bad position throws even for a block that would
        // be left out. 10 mm become about 28.35 points.
        printed.cornerPt = QPointF(numberOf(block, "x") * kPointsPerMm, numberOf(block, "y") * kPointsPerMm);
        printed.fontSize = numberOf(block, "fontSize");
        // A missing width takes the default; one that is present but no number throws.
        const double widthMm = block.has("width") ? numberOf(block, "width") : prescription_layout::kBlockWidthMm;
        printed.widthPt = widthMm * kPointsPerMm;

        const QString type = block.type();
        if (type == QLatin1String("patient")) {
            if (!facts.patientName) continue;
            printed.text = QStringLiteral("Patient: ") + *facts.patientName + QStringLiteral("  |  Age: ") +
                           QString::number(facts.patientAge);
        } else if (type == QLatin1String("doctor")) {
            if (facts.doctorNames.isEmpty()) continue;
            printed.text = QStringLiteral("Doctor: ") + facts.doctorNames.join(QStringLiteral(", "));
        } else if (type == QLatin1String("date")) {
            printed.text = QStringLiteral("Date: ") + facts.date;
        } else if (type == QLatin1String("prescriptions")) {
            if (facts.prescriptions.isEmpty()) continue;
            printed.kind = PrintedBlock::Kind::prescriptions;
            // Works on a copy of the row, as replace changes it in place: "a-b-c" prints as "a b
            // c".
            for (QString row : facts.prescriptions) printed.rows << row.replace(QLatin1Char('-'), QLatin1Char(' '));
        } else if (type == QLatin1String("signature")) {
            printed.kind = PrintedBlock::Kind::signature;
        } else if (type == QLatin1String("customText")) {
            printed.text = block.text();
            if (printed.text.isEmpty()) continue;
        } else {
            // A block of an unknown type is left out without an error.
            continue;
        }
        out.push_back(std::move(printed));
    }
    return out;
}

}  // namespace prescription_content

}  // namespace kalvo

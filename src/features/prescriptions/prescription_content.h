// What an appointment's printed prescription says and where, block by
// block, before anything is drawn: the facts read from the appointment (its
// patient, doctors, date and prescription lines) and, for each enabled block
// of the layout, its box on the page in points and its text. Every label is
// a fixed English text. Texts stay in their stored, logical order: the
// drawing hands them to Qt, which puts right-to-left runs in visual order.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "features/prescriptions/prescription_layout.h"

namespace kalvo {

class Appointment;

// Millimetres to points (72 ÷ 25.4).
inline constexpr double kPointsPerMm = 72.0 / 25.4;
// The A5 sheet in points.
inline constexpr double kPageWidthPt = 148.0 * kPointsPerMm;
inline constexpr double kPageHeightPt = 210.0 * kPointsPerMm;

// A block that cannot be printed (its "x", "y", "fontSize" or "width" is no
// number): the whole print ends.
class PrescriptionLayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PrescriptionFacts {
    // None without a patient found for the appointment.
    std::optional<QString> patientName;
    int patientAge = 0;
    // The doctors found, in the appointment's order.
    QStringList doctorNames;
    // The appointment's date in this computer's date format.
    QString date;
    QStringList prescriptions;

    // The facts of `appointment` as it is now; `dateFormat` is the
    // per-computer pattern ("dd/MM/yyyy").
    static PrescriptionFacts of(const Appointment& appointment, const QString& dateFormat);
};

struct PrintedBlock {
    enum class Kind {
        line,           // one paragraph of normal weight: patient, doctor, date, custom text
        prescriptions,  // the bold heading, then numbered rows
        signature,      // the bold caption, then the line to sign on
    };
    Kind kind = Kind::line;
    // The box's top-left corner from the page's top-left, and its width.
    QPointF cornerPt;
    double widthPt = 0;
    double fontSize = 0;
    // The paragraph of a line block.
    QString text;
    // The rows of the prescriptions block, each "-" already a blank.
    QStringList rows;

    bool operator==(const PrintedBlock&) const = default;
};

namespace prescription_content {

inline const QString kHeading = QStringLiteral("Prescription");
inline const QString kSignatureCaption = QStringLiteral("Doctor signature:");
inline const QString kSignatureLine = QString(30, QLatin1Char('_'));
// Points: the heading is this much larger than the block's size, and the
// gaps under the heading, under each row and under the signature caption.
inline constexpr double kHeadingGrowth = 2;
inline constexpr double kGapUnderHeading = 4;
inline constexpr double kGapUnderRow = 3;
inline constexpr double kGapUnderCaption = 8;

// The printed blocks of `blocks` (already the enabled ones, in drawing
// order) for `facts`; a block with nothing to say is left out. Throws
// PrescriptionLayoutError for a block whose position or size is no number.
std::vector<PrintedBlock> blocksFor(const PrescriptionBlocks& blocks, const PrescriptionFacts& facts);

}  // namespace prescription_content

}  // namespace kalvo

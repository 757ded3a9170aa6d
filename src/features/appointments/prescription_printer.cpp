/*
 * Holds the single printer slot, set up with a factory that makes the printer that cannot print.
 */
#include "features/appointments/prescription_printer.h"

namespace kalvo {

namespace {

Seam<PrescriptionPrinter> slot(QStringLiteral("prescription printer"), [] {
    return std::shared_ptr<PrescriptionPrinter>(std::make_shared<NoPrescriptionPrinter>());
});

}  // namespace

Seam<PrescriptionPrinter>& prescriptionPrinterSeam() { return slot; }

PrescriptionPrinter& prescriptionPrinter() { return slot(); }

}  // namespace kalvo

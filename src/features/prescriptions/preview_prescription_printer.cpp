#include "features/prescriptions/preview_prescription_printer.h"

#include "features/prescriptions/prescription_preview_dialog.h"

namespace kalvo {

void PreviewPrescriptionPrinter::print(QWidget* context, const Appointment& appointment) {
    // The caller does not wait for the preview to close.
    (void)printingPrescription(context, appointment);
}

}  // namespace kalvo

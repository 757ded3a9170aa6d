// The program's prescription printer: the print button of the operative
// details shows, and printing opens the preview of the appointment's page,
// from which the operating system's print dialog prints it.
#pragma once

#include "features/appointments/prescription_printer.h"

namespace kalvo {

class PreviewPrescriptionPrinter : public PrescriptionPrinter {
public:
    bool canPrint() const override { return true; }
    void print(QWidget* context, const Appointment& appointment) override;
};

}  // namespace kalvo

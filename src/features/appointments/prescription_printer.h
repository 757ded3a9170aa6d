// Printing an appointment's prescription lines, behind a seam. Until a
// printer is installed the program has none: the operative details then
// hide their print button, and printing prints nothing.
#pragma once

#include "features/appointments/appointment.h"
#include "utils/seam.h"

class QWidget;

namespace kalvo {

class PrescriptionPrinter {
public:
    virtual ~PrescriptionPrinter() = default;
    // Whether the print button is offered.
    virtual bool canPrint() const = 0;
    // Prints the prescription of `appointment` as it is now (unsaved edits
    // included) and returns without waiting for the print.
    virtual void print(QWidget* context, const Appointment& appointment) = 0;
};

// What the program installs while prescriptions cannot be printed.
class NoPrescriptionPrinter : public PrescriptionPrinter {
public:
    bool canPrint() const override { return false; }
    void print(QWidget*, const Appointment&) override {}
};

// The printer slot; start-up installs the program's.
Seam<PrescriptionPrinter>& prescriptionPrinterSeam();
PrescriptionPrinter& prescriptionPrinter();

}  // namespace kalvo

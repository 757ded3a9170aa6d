// The preview of a printed prescription: a content dialog titled
// "Prescription Preview" whose body shows the A5 page, drawn from the
// document each time the preview asks for it, under one action that opens
// the operating system's print dialog; "Close" closes it. The page's size
// and orientation stay A5 portrait whatever the print dialog offers.
#pragma once

#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "common_widgets/content_dialog.h"
#include "core/pending.h"
#include "features/prescriptions/prescription_document.h"

class QPrintPreviewWidget;
class QPushButton;

namespace kalvo {

class Appointment;

class PrescriptionPreviewDialog : public ContentDialog {
    Q_OBJECT
public:
    PrescriptionPreviewDialog(PrescriptionDocument document, QWidget* parent);
    ~PrescriptionPreviewDialog() override;

    const PrescriptionDocument& document() const { return _document; }
    QPrintPreviewWidget* preview() const { return _preview; }
    QPushButton* printButton() const { return _print; }
    // The print dialog while it is open.
    QPrintDialog* printDialog() const { return _printDialog; }
    // The printer the preview and the print dialog use.
    QPrinter& printer() { return _printer; }

    // Prints the page on `printer`, set to A5 portrait without margins first.
    void printOn(QPrinter& printer) const;

private:
    void openPrintDialog();

    PrescriptionDocument _document;
    QPrinter _printer;
    QPrintPreviewWidget* _preview = nullptr;
    QPushButton* _print = nullptr;
    QPointer<QPrintDialog> _printDialog;
};

// Makes the document of `appointment` and shows it in the preview over
// `context`'s window. Completes when the preview has been closed, or at
// once when `context` is not on screen or the document cannot be made.
Pending<void> printingPrescription(QWidget* context, const Appointment& appointment);

}  // namespace kalvo

#include "features/prescriptions/prescription_preview_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "features/appointments/appointment.h"

namespace kalvo {

namespace {

constexpr int kPreviewHeight = 700;
constexpr int kPreviewWidth = 540;
const QSize kMostSize(800, 900);

void setA5(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

}  // namespace

PrescriptionPreviewDialog::PrescriptionPreviewDialog(PrescriptionDocument document, QWidget* parent)
    : ContentDialog(parent), _document(std::move(document)), _printer(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("prescriptionPreviewDialog"));
    setTitle(QStringLiteral("Prescription Preview"));
    setMaximumDialogSize(kMostSize);
    _printer.setDocName(QStringLiteral("Document"));
    setA5(_printer);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* bar = new QHBoxLayout;
    _print = new QPushButton(Icons::icon(QStringLiteral("print"), Qt::white), QStringLiteral("Print"));
    _print->setObjectName(QStringLiteral("prescriptionPrint"));
    applyButtonStyle(_print, accentButtonStyle());
    connect(_print, &QPushButton::clicked, this, &PrescriptionPreviewDialog::openPrintDialog);
    bar->addWidget(_print);
    bar->addStretch(1);
    column->addLayout(bar);

    _preview = new QPrintPreviewWidget(&_printer, body);
    _preview->setObjectName(QStringLiteral("prescriptionPreview"));
    _preview->setFixedHeight(kPreviewHeight);
    // Wide enough for the whole page at the preview's height.
    _preview->setMinimumWidth(kPreviewWidth);
    _preview->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        _document.paint(painter);
    });
    column->addWidget(_preview);
    setContent(body);
    addAction(QStringLiteral("Close"), QDialog::Rejected);
}

PrescriptionPreviewDialog::~PrescriptionPreviewDialog() = default;

void PrescriptionPreviewDialog::printOn(QPrinter& printer) const {
    setA5(printer);
    QPainter painter(&printer);
    _document.paint(painter);
}

void PrescriptionPreviewDialog::openPrintDialog() {
    if (_printDialog) return;
    auto* dialog = new QPrintDialog(&_printer, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("prescriptionPrintDialog"));
    // One page, and no page set-up: the layout is made for A5 portrait.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile);
    connect(dialog, &QDialog::accepted, this, [this] { printOn(_printer); });
    _printDialog = dialog;
    dialog->open();
}

Pending<void> printingPrescription(QWidget* context, const Appointment& appointment) {
    if (!context || !context->isVisible()) return Pending<void>::resolved();
    std::optional<PrescriptionDocument> document = PrescriptionDocument::of(appointment);
    if (!document || !context->isVisible()) return Pending<void>::resolved();
    auto* dialog = new PrescriptionPreviewDialog(std::move(*document), context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Promise<void> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed] { closed.resolve(); });
    dialog->open();
    return closed.pending();
}

}  // namespace kalvo

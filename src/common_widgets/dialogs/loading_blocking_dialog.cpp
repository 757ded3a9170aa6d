/*
 * Assembles a ContentDialog with the message as its title and a ProgressRing as its content, opens
 * it and hands the caller a guarded pointer to it.
 */
#include "common_widgets/dialogs/loading_blocking_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common_widgets/dialogs/dialog_styling.h"
#include "common_widgets/progress_ring.h"

namespace kalvo {

namespace {
constexpr qreal kRingStroke = 4.5;
const QSize kMaximumSize(368, 756);
}  // namespace

QPointer<ContentDialog> showLoadingBlockingDialog(QWidget* context, const QString& message) {
    auto* dialog = new ContentDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("loadingBlockingDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDialogStyle(dialogStyling(context));
    dialog->setDismissible(false);
    dialog->setMaximumDialogSize(kMaximumSize);
    dialog->setTitle(message);
    dialog->titleLabel()->setAlignment(Qt::AlignCenter);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* ring = new ProgressRing(content);
    ring->setStrokeWidth(kRingStroke);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    dialog->setContent(content);
    dialog->open();
    // WA_DeleteOnClose frees the dialog once it is closed; the QPointer then turns null, so a
    // caller that tests it first does not touch a freed dialog.
    return dialog;
}

}  // namespace kalvo

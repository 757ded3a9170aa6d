/*
 * Turns an exception pointer into one readable sentence and opens a dialog that shows it. The
 * pointer goes through shownMessage, which picks a looked-up sentence for a running restore and
 * otherwise hands the error's text to saveErrorMessage for tidying.
 */
#include "common_widgets/dialogs/save_error_dialog.h"

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "core/database/database_error.h"
#include "core/errors.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

QString saveErrorMessage(const QString& errorText) {
    QString message = errorText;
    static const QString prefix = QStringLiteral("Exception: ");
    // "Exception: Disk full" becomes "Disk full"; a text that is the bare prefix becomes empty and
    // so ends at the looked-up sentence below.
    if (message.startsWith(prefix)) message.remove(0, prefix.size());
    message = message.trimmed();
    return message.isEmpty() ? txt(QStringLiteral("unknownError")) : message;
}

namespace {

// A save refused while a restore runs says so in the user's language.
QString shownMessage(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so a missing error takes the
    // empty-text path before the try.
    if (!error) return saveErrorMessage(QString());
    try {
        std::rethrow_exception(error);
    } catch (const db::DatabaseClosedForRestore&) {
        return txt(QStringLiteral("restoreInProgress"));
    } catch (...) {
        return saveErrorMessage(errorText(error));
    }
}

}  // namespace

ContentDialog* showSaveErrorDialog(QWidget* parent, std::exception_ptr error) {
    auto* dialog = new ContentDialog(parent);
    dialog->setObjectName(QStringLiteral("saveErrorDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(txt(QStringLiteral("error")), QStringLiteral("error"), accentRed().normal);
    dialog->setContentText(shownMessage(error), 13);
    dialog->addAction(txt(QStringLiteral("close")), QDialog::Rejected, &greyButtonStyle());
    dialog->open();
    return dialog;
}

}  // namespace kalvo

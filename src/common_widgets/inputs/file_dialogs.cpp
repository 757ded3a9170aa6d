/*
 * Opens Qt's file dialog for saving or opening and answers later with a single path. Both public
 * methods go through openDialog(), which sets the mode, connects the answer and returns a pending
 * result while the dialog is still on screen. The dialog deletes itself on closing.
 */
#include "common_widgets/inputs/file_dialogs.h"

#include <QFileDialog>

#include "utils/paths.h"

namespace kalvo {

namespace {

Seam<FileDialogs> slot(QStringLiteral("file dialogs"),
                       [] { return std::shared_ptr<FileDialogs>(std::make_shared<QtFileDialogs>()); });

// A filter of the patterns alone, so no label needs a translation.
QString filterOf(const QStringList& extensions) {
    // {"zip", "json"} becomes "*.zip *.json"; an empty list gives an empty filter.
    QStringList patterns;
    for (const QString& extension : extensions) patterns << "*." + extension;
    return patterns.join(u' ');
}

// A null `context` gives a dialog without a parent. `suggestedName` is read in save mode alone,
// which is why openFile() can pass an empty one.
Pending<QString> openDialog(QWidget* context, const QString& title, const QStringList& extensions, bool save,
                            const QString& suggestedName) {
    Promise<QString> chosen;
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, title, paths::documentsDir(),
                                   filterOf(extensions));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The first extension completes a name typed without one: "backup" becomes "backup.zip"
        // when "zip" leads the list. The order of `extensions` therefore matters.
        if (!extensions.isEmpty()) dialog->setDefaultSuffix(extensions.front());
        dialog->selectFile(suggestedName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    // The lambda keeps its own copy of the promise, since the local one is gone by the time the
    // user answers. The dialog can still be read here because delete-on-close defers its deletion.
    QObject::connect(dialog, &QDialog::finished, dialog, [chosen, dialog](int answer) {
        const QStringList files = answer == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        // Cancelling resolves as well, with an empty path, so a waiting caller is not left
        // hanging.
        chosen.resolve(files.isEmpty() ? QString() : files.front());
    });
    // open() returns at once and is modal to the parent window, so code after the call must rely
    // on the pending result.
    dialog->open();
    return chosen.pending();
}

}  // namespace

Seam<FileDialogs>& fileDialogsSeam() { return slot; }

FileDialogs& fileDialogs() { return slot(); }

Pending<QString> QtFileDialogs::saveFile(QWidget* context, const QString& title, const QString& suggestedName,
                                         const QStringList& extensions) {
    return openDialog(context, title, extensions, true, suggestedName);
}

Pending<QString> QtFileDialogs::openFile(QWidget* context, const QString& title, const QStringList& extensions) {
    return openDialog(context, title, extensions, false, QString());
}

}  // namespace kalvo

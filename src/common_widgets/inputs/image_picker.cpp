#include "common_widgets/inputs/image_picker.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace kalvo {

namespace {

Seam<ImagePicker> slot(QStringLiteral("image picker"),
                       [] { return std::shared_ptr<ImagePicker>(std::make_shared<FileDialogImagePicker>()); });

// The formats the photo folder takes; no label, so nothing needs a translation.
const QString kImageFiles = QStringLiteral("*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff");

}  // namespace

Seam<ImagePicker>& imagePickerSeam() { return slot; }

ImagePicker& imagePicker() { return slot(); }

Pending<QStringList> FileDialogImagePicker::pickImages(QWidget* context, int limit) {
    Promise<QStringList> promise;
    if (limit <= 0) {
        promise.resolve(QStringList());
        return promise.pending();
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, QString(), pictures, kImageFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(limit == 1 ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QObject::connect(dialog, &QDialog::finished, dialog, [promise, dialog, limit](int answer) {
        QStringList chosen = answer == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        // The dialog cannot cap the count itself.
        if (chosen.size() > limit) chosen = chosen.mid(0, limit);
        promise.resolve(chosen);
    });
    dialog->open();
    return promise.pending();
}

}  // namespace kalvo

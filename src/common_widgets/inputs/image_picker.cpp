/*
 * Supplies photo paths from a file dialog or from the camera. A camera picture is first written to
 * a temporary file by CameraShotFiles, so both sources end in the same list of paths. Cancelling,
 * a missing camera and a failed write all settle with an empty list, which callers cannot tell
 * apart.
 */
#include "common_widgets/inputs/image_picker.h"

#include <QCamera>
#include <QCameraDevice>
#include <QFileDialog>
#include <QMediaDevices>
#include <QStandardPaths>

#include "common_widgets/inputs/camera_inputs.h"
#include "common_widgets/inputs/camera_shot_dialog.h"
#include "common_widgets/inputs/camera_shot_files.h"

namespace kalvo {

namespace {

Seam<ImagePicker> slot(QStringLiteral("image picker"),
                       [] { return std::shared_ptr<ImagePicker>(std::make_shared<DesktopImagePicker>()); });

// The formats the photo folder takes; no label, so nothing needs a translation.
const QString kImageFiles = QStringLiteral("*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff");

}  // namespace

Seam<ImagePicker>& imagePickerSeam() { return slot; }

ImagePicker& imagePicker() { return slot(); }

// Shared because the continuation of an open camera dialog keeps a copy: the temporary folder then
// outlives this picker if the picker is replaced meanwhile.
DesktopImagePicker::DesktopImagePicker() : _shots(std::make_shared<CameraShotFiles>()) {}

DesktopImagePicker::~DesktopImagePicker() = default;

Pending<QStringList> DesktopImagePicker::pickImages(QWidget* context, int limit) {
    Promise<QStringList> promise;
    // With no room for another photo the answer is an empty list at once, and no dialog opens.
    if (limit <= 0) {
        promise.resolve(QStringList());
        return promise.pending();
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, QString(), pictures, kImageFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A limit of one lets the dialog enforce it; a higher limit allows several files and is
    // applied after the choice.
    dialog->setFileMode(limit == 1 ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QObject::connect(dialog, &QDialog::finished, dialog, [promise, dialog, limit](int answer) {
        QStringList chosen = answer == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        // The dialog cannot cap the count itself.
        if (chosen.size() > limit) chosen = chosen.mid(0, limit);
        // With a limit of 3 and five files selected, the first three are passed on.
        promise.resolve(chosen);
    });
    dialog->open();
    return promise.pending();
}

bool DesktopImagePicker::hasCamera() const { return cameraInputs().any(); }

Pending<QStringList> DesktopImagePicker::takeCameraPhoto(QWidget* context) {
    // No camera, or one gone since the button was shown: nothing is taken.
    const QCameraDevice device = cameraInputs().any() ? QMediaDevices::defaultVideoInput() : QCameraDevice();
    // Covers both cases: the camera inputs report none, or the system has no default device even
    // though they report one.
    if (device.isNull()) return Pending<QStringList>::resolved(QStringList());
    // The constructor already starts the camera, before open() shows the dialog.
    auto* dialog = new CameraShotDialog(std::make_unique<QCamera>(device), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The picture goes to a file, as a picked one comes from a file.
    Pending<QStringList> photo = dialog->result().then([shots = _shots](const QImage& picture) {
        // A null picture from a cancelled dialog comes through here too, and write() answers it
        // with "". A successful write deletes the previous photo's file, so a path handed out has
        // to be used before the next photo is taken.
        const QString path = shots->write(picture);
        return path.isEmpty() ? QStringList() : QStringList{path};
    });
    dialog->open();
    return photo;
}

}  // namespace kalvo

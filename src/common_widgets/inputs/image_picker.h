// Picking photos from this computer for a record: a file dialog opened on
// the picture library, without blocking. It sits behind the image picker
// seam; tests install their own.
#pragma once

#include <QStringList>

#include "core/pending.h"
#include "utils/seam.h"

class QWidget;

namespace kalvo {

class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // Settles with the paths of the chosen images, at most `limit` of them
    // (the first ones chosen), or with none when the pick was cancelled.
    virtual Pending<QStringList> pickImages(QWidget* context, int limit) = 0;
    // Whether a camera can take a photo here; asked before a camera button
    // is shown.
    virtual bool hasCamera() const { return false; }
    // Settles with the path of one photo taken with the camera, or with
    // none (cancelled, or no camera).
    virtual Pending<QStringList> takeCameraPhoto(QWidget* context) {
        (void)context;
        return Pending<QStringList>::resolved(QStringList());
    }
};

// The desktop's file dialog, limited to image files. The toolkit build has
// no camera capture, so it offers no camera.
class FileDialogImagePicker : public ImagePicker {
public:
    Pending<QStringList> pickImages(QWidget* context, int limit) override;
};

// The image picker slot; start-up installs the file dialog.
Seam<ImagePicker>& imagePickerSeam();
// The installed picker.
ImagePicker& imagePicker();

}  // namespace kalvo

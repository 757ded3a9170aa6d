// Picking photos for a record: from this computer, in a file dialog opened
// on the picture library, or from the camera, in the camera shot dialog;
// neither blocks. It sits behind the image picker seam; tests install
// their own.
#pragma once

#include <QStringList>
#include <memory>

#include "core/pending.h"
#include "utils/seam.h"

class QWidget;

namespace kalvo {

class CameraShotFiles;

class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // Settles with the paths of the chosen images, at most `limit` of them
    // (the first ones chosen), or with none when the pick was cancelled.
    virtual Pending<QStringList> pickImages(QWidget* context, int limit) = 0;
    // Whether a camera can take a photo here; asked before a camera button
    // is shown where it shows only then.
    virtual bool hasCamera() const { return false; }
    // Settles with the path of one photo taken with the camera, or with
    // none (cancelled, or no camera).
    virtual Pending<QStringList> takeCameraPhoto(QWidget* context) {
        (void)context;
        return Pending<QStringList>::resolved(QStringList());
    }
};

// The desktop's file dialog, limited to image files, and the camera shot
// dialog over the system's camera where the camera inputs list one.
class DesktopImagePicker : public ImagePicker {
public:
    DesktopImagePicker();
    ~DesktopImagePicker() override;

    Pending<QStringList> pickImages(QWidget* context, int limit) override;
    bool hasCamera() const override;
    Pending<QStringList> takeCameraPhoto(QWidget* context) override;

private:
    std::shared_ptr<CameraShotFiles> _shots;
};

// The image picker slot; start-up installs the desktop's.
Seam<ImagePicker>& imagePickerSeam();
// The installed picker.
ImagePicker& imagePicker();

}  // namespace kalvo

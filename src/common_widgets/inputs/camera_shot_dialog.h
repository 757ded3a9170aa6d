// The camera shot: a content dialog with the camera's live picture, a
// button that takes the picture shown, one that lets it go for another, and
// "Add", which closes the dialog with the picture taken. A camera that
// fails says why in the dialog and takes nothing.
#pragma once

#include <QImage>
#include <memory>

#include "common_widgets/content_dialog.h"
#include "core/pending.h"

class QCamera;
class QMediaCaptureSession;
class QPushButton;

namespace kalvo {

class CameraViewfinder;
class InfoBar;

class CameraShotDialog : public ContentDialog {
    Q_OBJECT
public:
    // The dialog owns `camera`, runs it while it is open and stops it when
    // it closes. Without a camera it shows whatever reaches its viewfinder.
    CameraShotDialog(std::unique_ptr<QCamera> camera, QWidget* parent);
    ~CameraShotDialog() override;

    // Settles when the dialog closes: with the picture taken on "Add", or a
    // null image.
    Pending<QImage> result() const { return _promise.pending(); }

    // Takes the picture shown, when there is one to take.
    void take();
    // Lets the picture taken go and shows the camera again.
    void retake();

    CameraViewfinder* viewfinder() const { return _viewfinder; }
    QPushButton* takeButton() const { return _take; }
    QPushButton* retakeButton() const { return _retake; }
    QPushButton* useButton() const { return _use; }
    // Hidden until the camera reports an error.
    InfoBar* errorBar() const { return _error; }

private:
    bool canTake() const;
    void refresh();
    void showCameraError();

    std::unique_ptr<QCamera> _camera;
    std::unique_ptr<QMediaCaptureSession> _session;
    CameraViewfinder* _viewfinder;
    InfoBar* _error;
    QPushButton* _take;
    QPushButton* _retake;
    QPushButton* _use;
    Promise<QImage> _promise;
};

}  // namespace kalvo

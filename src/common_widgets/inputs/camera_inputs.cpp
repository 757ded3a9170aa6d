#include "common_widgets/inputs/camera_inputs.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace kalvo {

namespace {

// An empty slot offers no camera: nothing is attached rather than a dialog
// opened over a camera nobody checked for.
class NoCameraInputs : public CameraInputs {
public:
    bool any() const override { return false; }
};

Seam<CameraInputs> slot(QStringLiteral("camera inputs"),
                        [] { return std::shared_ptr<CameraInputs>(std::make_shared<NoCameraInputs>()); });

}  // namespace

bool SystemCameraInputs::any() const { return !QMediaDevices::videoInputs().isEmpty(); }

Seam<CameraInputs>& cameraInputsSeam() { return slot; }

CameraInputs& cameraInputs() { return slot(); }

}  // namespace kalvo

// Whether this computer has a camera to take a photo with, behind the camera
// inputs seam so tests can say it has one or not.
#pragma once

#include "utils/seam.h"

namespace kalvo {

class CameraInputs {
public:
    virtual ~CameraInputs() = default;
    // True while at least one video input is connected.
    virtual bool any() const = 0;
};

// The video inputs the multimedia system lists.
class SystemCameraInputs : public CameraInputs {
public:
    bool any() const override;
};

// The camera inputs slot; start-up installs the system's.
Seam<CameraInputs>& cameraInputsSeam();
// The installed inputs.
CameraInputs& cameraInputs();

}  // namespace kalvo

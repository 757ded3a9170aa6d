// Camera inputs for tests: a camera is connected only when the test says so.
#pragma once

#include "common_widgets/inputs/camera_inputs.h"

namespace kalvo::test {

class FakeCameraInputs : public CameraInputs {
public:
    explicit FakeCameraInputs(bool camera = false) : camera(camera) {}
    bool camera;
    bool any() const override { return camera; }
};

}  // namespace kalvo::test

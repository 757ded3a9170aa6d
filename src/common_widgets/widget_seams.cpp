/*
 * Puts one shared object of each widget library implementation into its seam; a seam that is
 * already filled is meant to keep its content, so substitutes go in before this call.
 */
#include "common_widgets/widget_seams.h"

#include "common_widgets/inputs/camera_inputs.h"
#include "common_widgets/inputs/file_dialogs.h"
#include "common_widgets/inputs/image_picker.h"
#include "common_widgets/inputs/standard_picker_dialogs.h"

namespace kalvo {

void installWidgetSeams() {
    pickerDialogsSeam().installIfEmpty(std::make_shared<StandardPickerDialogs>());
    imagePickerSeam().installIfEmpty(std::make_shared<DesktopImagePicker>());
    fileDialogsSeam().installIfEmpty(std::make_shared<QtFileDialogs>());
    cameraInputsSeam().installIfEmpty(std::make_shared<SystemCameraInputs>());
}

}  // namespace kalvo

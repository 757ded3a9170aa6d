#include "common_widgets/widget_seams.h"

#include "common_widgets/inputs/standard_picker_dialogs.h"

namespace kalvo {

void installWidgetSeams() { pickerDialogsSeam().installIfEmpty(std::make_shared<StandardPickerDialogs>()); }

}  // namespace kalvo

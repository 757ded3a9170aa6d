// Fills every seam whose real implementation lives in the widget library
// (the picker dialogs, the image picker) that is still empty. Start-up
// calls it through installKalvoServices(); widget tests call it as their
// start-up.
#pragma once

namespace kalvo {

void installWidgetSeams();

}  // namespace kalvo

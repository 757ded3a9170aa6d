// Fills every seam whose real implementation lives in the widget library
// (the picker dialogs, the image picker, the camera inputs) that is still empty. The program
// calls it as it binds itself (KalvoProgram); widget tests call it as their
// start-up.
#pragma once

namespace kalvo {

void installWidgetSeams();

}  // namespace kalvo

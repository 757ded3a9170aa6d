// The look every content dialog and flyout of the application shares.
#pragma once

#include "common_widgets/content_dialog.h"

class QWidget;

namespace kalvo {

// Body and action bar on the theme's two surface colours, corners of 4, a
// soft shadow under the action bar, titles at 18 in medium weight.
ContentDialogStyle dialogStyling(QWidget* context);

}  // namespace kalvo

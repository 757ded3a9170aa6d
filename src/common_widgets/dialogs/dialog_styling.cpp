/*
 * Returns the theme's style whatever widget is passed, null included.
 */
#include "common_widgets/dialogs/dialog_styling.h"

namespace kalvo {

ContentDialogStyle dialogStyling(QWidget*) { return ContentDialogStyle::fromTheme(); }

}  // namespace kalvo

// The blocking progress dialog shown while photo files are read: a centred
// title and a turning ring; neither Esc nor a click outside closes it.
#pragma once

#include <QPointer>
#include <QString>

#include "common_widgets/content_dialog.h"

class QWidget;

namespace kalvo {

// Opens the dialog over the context's window and returns at once; the
// caller closes it with closeWith() when its work has finished or failed.
QPointer<ContentDialog> showLoadingBlockingDialog(QWidget* context, const QString& message);

}  // namespace kalvo

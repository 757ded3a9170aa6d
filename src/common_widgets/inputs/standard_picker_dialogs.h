// The standard date and time dialogs: a month calendar limited to a range
// of days, and a time-of-day box, each in a content dialog with OK and Cancel.
#pragma once

#include "common_widgets/inputs/picker_dialogs.h"

namespace kalvo {

class StandardPickerDialogs : public PickerDialogs {
public:
    Pending<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last) override;
    Pending<std::optional<QTime>> pickTime(QWidget* context, QTime initial) override;
};

}  // namespace kalvo

// The standard date and time dialogs: a month calendar limited to a range
// of days, and a time-of-day box, each in a content dialog with OK and Cancel.
#pragma once

#include <functional>

#include "common_widgets/inputs/picker_dialogs.h"

namespace kalvo {

class StandardPickerDialogs : public PickerDialogs {
public:
    // The day the calendar's weeks start on, read at each opening; without
    // it, the interface language's.
    using FirstDayOfWeek = std::function<Qt::DayOfWeek()>;
    explicit StandardPickerDialogs(FirstDayOfWeek firstDayOfWeek = {}) : _firstDayOfWeek(std::move(firstDayOfWeek)) {}

    Pending<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last) override;
    Pending<std::optional<QTime>> pickTime(QWidget* context, QTime initial) override;

private:
    FirstDayOfWeek _firstDayOfWeek;
};

}  // namespace kalvo

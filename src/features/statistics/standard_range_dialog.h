// The standard date-range dialog: two month calendars, the first and the
// last day of the range, limited to the selectable days, in a content
// dialog with OK and Cancel. The last day cannot lie before the first.
#pragma once

#include "features/statistics/range_dialog.h"

namespace kalvo {

class StandardRangeDialog : public RangeDialog {
public:
    Pending<std::optional<PickedRange>> pickRange(QWidget* context, PickedRange initial, QDate firstDay,
                                                  QDate lastDay, QDate today) override;
};

}  // namespace kalvo

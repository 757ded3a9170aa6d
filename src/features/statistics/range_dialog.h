// The date-range dialog the statistics range is picked in, behind a seam:
// start-up installs the standard dialog, tests install their own. Empty,
// the slot answers as a cancelled dialog.
#pragma once

#include <QDate>
#include <optional>

#include "core/pending.h"
#include "utils/seam.h"

class QWidget;

namespace kalvo {

struct PickedRange {
    QDate first;
    QDate last;
    bool operator==(const PickedRange&) const = default;
};

class RangeDialog {
public:
    virtual ~RangeDialog() = default;
    // Opens over `context` without blocking; only days from `firstDay` to
    // `lastDay` can be picked. Settles with the picked days, or with none
    // when dismissed.
    virtual Pending<std::optional<PickedRange>> pickRange(QWidget* context, PickedRange initial, QDate firstDay,
                                                          QDate lastDay, QDate today) = 0;
};

Seam<RangeDialog>& rangeDialogSeam();
RangeDialog& rangeDialog();

}  // namespace kalvo

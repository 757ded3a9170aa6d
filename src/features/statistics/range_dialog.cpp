/*
 * Holds the one slot the range dialog is reached through, and the answer it gives by default.
 */
#include "features/statistics/range_dialog.h"

namespace kalvo {

namespace {

class Dismissed : public RangeDialog {
public:
    // Already settled when returned; no window opens and the arguments are ignored.
    Pending<std::optional<PickedRange>> pickRange(QWidget*, PickedRange, QDate, QDate, QDate) override {
        return Pending<std::optional<PickedRange>>::resolved(std::nullopt);
    }
};

Seam<RangeDialog> slot(QStringLiteral("range dialog"),
                       [] { return std::shared_ptr<RangeDialog>(std::make_shared<Dismissed>()); });

}  // namespace

Seam<RangeDialog>& rangeDialogSeam() { return slot; }
RangeDialog& rangeDialog() { return slot(); }

}  // namespace kalvo

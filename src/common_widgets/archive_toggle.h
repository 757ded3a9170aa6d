// The switch that shows or hides archived records. Every switch on screen
// follows the one process-wide flag; a change also runs `onChanged` (list
// screens pass their store's notify, so their views redraw).
#pragma once

#include <QAbstractButton>
#include <functional>

#include "core/stream.h"

namespace kalvo {

class ArchiveToggle : public QAbstractButton {
    Q_OBJECT
public:
    // A check box of 20 pixels drawn 1.2 times as large.
    static constexpr int kBoxSize = 24;

    explicit ArchiveToggle(std::function<void()> onChanged = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kBoxSize + 4, kBoxSize + 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onToggled(bool checked);

    std::function<void()> _onChanged;
    Subscription _following;
};

}  // namespace kalvo

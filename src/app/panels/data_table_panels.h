// The open editing panels of routes(), as the shared widgets see them: the
// sort chips hide while a panel is open, a row whose record is open in a
// panel offers no archive or restore, and the tables redraw when panels
// open or close. Start-up installs it.
#pragma once

#include "common_widgets/open_panels.h"

namespace kalvo {

class PanelStackPanels : public OpenPanels {
public:
    bool any() const override;
    bool holds(const QString& recordId) const override;
    void bringToFront(const QString& recordId) override;
    Subscription follow(std::function<void()> changed) override;
};

}  // namespace kalvo

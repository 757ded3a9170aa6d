/*
 * Pure functions that turn a window width into the pane's form and the panel column's width.
 */
#include "app/shell/layout_rules.h"

#include <algorithm>

namespace kalvo {

PaneMode LayoutRules::paneMode(double width) {
    if (width <= kMinimalPaneMax) return PaneMode::minimal;
    if (width < kOpenPaneMin) return PaneMode::compact;
    return PaneMode::open;
}

double LayoutRules::calculatePanelWidth(double width, double storedPanelWidth, bool minimized) {
    const bool narrow = panelIsBar(width, minimized);
    if ((width < kCompactWidthLimit && narrow) || width <= kMinPanelWidth) return width;
    const double clamped = std::clamp(storedPanelWidth, kMinPanelWidth, kMaxPanelWidth);
    // At width 400 a stored 500 becomes max(340, 360) = 360; the inner max keeps clamp's bounds in
    // order.
    return std::clamp(clamped, kMinPanelWidth, std::max(width - kMainScreenMargin, kMinPanelWidth));
}

}  // namespace kalvo

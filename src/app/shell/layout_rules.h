// The root layout's fixed sizes and the rules that follow from the width the
// window gives it: the navigation pane's form, the modal barrier, the panel
// column's width and whether it shrinks to a bar along the bottom.
#pragma once

namespace kalvo {

enum class PaneMode { minimal, compact, open };

struct LayoutRules {
    // Below it the panel stack can be minimised, a barrier covers the main
    // screen, and a back request minimises instead of going back.
    static constexpr double kNarrowThreshold = 710;
    // A minimised stack narrower than this takes the full width.
    static constexpr double kCompactWidthLimit = 490;
    static constexpr double kMinPanelWidth = 360;
    static constexpr double kMaxPanelWidth = 720;
    // What the panel leaves visible of the main screen beside it.
    static constexpr double kMainScreenMargin = 60;
    static constexpr int kMinimizedBarHeight = 56;
    static constexpr int kHiddenOffset = -400;
    static constexpr int kAppBarHeight = 50;
    // Room below a screen for the bottom bar while the pane is minimal.
    static constexpr int kBottomBarRoom = 60;
    static constexpr int kMainScreenAnimationMs = 300;
    static constexpr double kBackgroundOpacity = 0.97;
    static constexpr double kBarrierOpacity = 0.4;
    // The pane: minimal up to 640, compact below 1008, open from 1008.
    static constexpr double kMinimalPaneMax = 640;
    static constexpr double kOpenPaneMin = 1008;

    static PaneMode paneMode(double width);
    static bool isNarrow(double width) { return width < kNarrowThreshold; }
    // The stack shows as the bottom bar.
    static bool panelIsBar(double width, bool minimized) { return minimized && isNarrow(width); }
    static bool showsBarrier(double width, bool anyPanelOpen, bool minimized) {
        return anyPanelOpen && !minimized && isNarrow(width);
    }
    // A back request minimises the stack instead of going back.
    static bool backMinimizes(double width, bool anyPanelOpen, bool minimized) {
        return showsBarrier(width, anyPanelOpen, minimized);
    }
    static double calculatePanelWidth(double width, double storedPanelWidth, bool minimized);
};

}  // namespace kalvo

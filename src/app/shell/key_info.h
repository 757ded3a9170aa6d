// Which physical key an event came from, where Qt gives only the logical key:
// the left Control key apart from the right one.
#pragma once

class QKeyEvent;

namespace kalvo {

class KeyInfo {
public:
    // X11 keysym of the left Control key.
    static constexpr unsigned kXkbControlL = 0xFFE3;
    // Windows virtual key of the left Control key, and its scan code.
    static constexpr unsigned kWinLeftControl = 0xA2;
    static constexpr unsigned kWinControl = 0x11;
    static constexpr unsigned kWinLeftControlScanCode = 0x1D;

    static bool isLeftControl(const QKeyEvent& event);
};

}  // namespace kalvo

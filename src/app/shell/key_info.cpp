#include "app/shell/key_info.h"

#include <QKeyEvent>

namespace kalvo {

bool KeyInfo::isLeftControl(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Control) return false;
    const unsigned vk = event.nativeVirtualKey();
    if (vk == kXkbControlL || vk == kWinLeftControl) return true;
    // Windows reports both Control keys as one virtual key; the right one
    // carries the extended-key bit in its scan code.
    return vk == kWinControl && event.nativeScanCode() == kWinLeftControlScanCode;
}

}  // namespace kalvo

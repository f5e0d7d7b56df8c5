// Windows' keys and modifiers in the toolkit's own terms.
#include "toolkit/win32/backend.h"

namespace tk::detail {

int ModifierBits() {
    int bits = 0;
    if (GetKeyState(VK_CONTROL) < 0) {
        bits |= kModCtrl;
    }
    if (GetKeyState(VK_SHIFT) < 0) {
        bits |= kModShift;
    }
    if (GetKeyState(VK_MENU) < 0) {
        bits |= kModAlt;
    }
    return bits;
}

// Keypad digits arrive as the digits they show, so a key has one code wherever it sits.
int VirtualKey(WPARAM code) {
    if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) {
        return static_cast<int>('0' + (code - VK_NUMPAD0));
    }
    return static_cast<int>(code);
}

}  // namespace tk::detail

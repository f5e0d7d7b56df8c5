// Windows' keys and modifiers in the toolkit's own terms, and the window's key releases, reported
// to the core.
#include "toolkit/win32/backend.h"

namespace tk::detail {

// The whole keyboard's state in one call, as of the message being handled (GetKeyState's view):
// under Wine each call is a trip to the server, and a key's handler asks for three keys.
int ModifierBits() {
    BYTE keys[256];
    if (GetKeyboardState(keys) == FALSE) {
        return 0;
    }
    int bits = 0;
    if ((keys[VK_CONTROL] & 0x80) != 0) {
        bits |= kModCtrl;
    }
    if ((keys[VK_SHIFT] & 0x80) != 0) {
        bits |= kModShift;
    }
    if ((keys[VK_MENU] & 0x80) != 0) {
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

void KeyReleased(const WindowEntry& window, WPARAM code) {
    ReportKeyRelease(window.handlers, VirtualKey(code), ModifierBits());
}

}  // namespace tk::detail

// The window's drag-anywhere behaviour on Win32: a left press becomes a move once the pointer
// leaves the box the system lets a click wander in, and the system moves the window from there.
#include "toolkit/win32/backend.h"

namespace tk::detail {
namespace {

// Whether the physical button that acts as the left one is down now, not as the messages read so
// far say: for the left-handed the system swaps them.
bool LeftButtonDownNow() {
    return GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON) < 0;
}

// Hands the rest of a drag to the system (or the window manager under it), as a press on a title
// bar would, from the pointer's place at. Only while the button is down now: the queued state
// says down for a press whose release already came, and a move started then waits for a release
// that never comes.
void HandOverMove(HWND window, ScreenPoint at) {
    ReleaseCapture();
    if (!LeftButtonDownNow()) {
        return;
    }
    SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
}

}  // namespace

void PressToDrag(HWND pressed, WindowEntry& window, ScreenPoint at) {
    window.drag.Press(at, GetSystemMetrics(SM_CXDRAG) / 2, GetSystemMetrics(SM_CYDRAG) / 2);
    SetCapture(pressed);
}

// Once the press becomes a drag, the window first goes as far as the pointer went, so that it
// stays under the pointer where it was grabbed, and the system moves it on.
// A motion can say the button is down and yet come after its release: under Wine a double click
// then a quick move brought one at the pointer's later place while the release waited in the
// queue behind it. The button is up then while the messages read so far still say down; such a
// motion ends the press instead of moving the window all the way the pointer went since.
void DragMotion(WindowEntry& window, WPARAM keys, ScreenPoint at) {
    if ((keys & MK_LBUTTON) == 0) {
        return;
    }
    if (!LeftButtonDownNow() && GetKeyState(VK_LBUTTON) < 0) {
        window.drag.Reset();
        return;
    }
    if (!window.drag.Moved(at)) {
        return;
    }
    const ScreenPoint travel = window.drag.Travel(at);
    RECT place;
    GetWindowRect(window.hwnd, &place);
    SetWindowPos(window.hwnd, nullptr, place.left + travel.x, place.top + travel.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HandOverMove(window.hwnd, at);
}

}  // namespace tk::detail

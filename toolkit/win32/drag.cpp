// The window's drag-anywhere behaviour on Win32: a left press becomes a move once the pointer
// leaves the box the system lets a click wander in, and the system moves the window from there.
#include "toolkit/win32/backend.h"

namespace tk::detail {
namespace {

// Hands the rest of a drag to the system (or the window manager under it), as a press on a title
// bar would, from the pointer's place at. Only while the button is down now: the queued state
// says down for a press whose release already came, and a move started then waits for a release
// that never comes. The live state is the physical button's, hence the left-handed swap.
void HandOverMove(HWND window, ScreenPoint at) {
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    ReleaseCapture();
    if (GetAsyncKeyState(button) >= 0) {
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
void DragMotion(WindowEntry& window, WPARAM keys, ScreenPoint at) {
    if ((keys & MK_LBUTTON) == 0 || !window.drag.Moved(at)) {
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

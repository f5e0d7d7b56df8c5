// Whole-window opacity on Win32: a layered window's alpha. Changes from other threads are posted
// to the window itself, whose thread is the GUI thread; its posted messages keep their order, and
// the system drops them with the window. The value and the thread are checked in the core.
#include "toolkit/win32/backend.h"

namespace tk::detail {

void ApplyAlpha(NativeHandle window, int alpha) {
    auto* hwnd = FromInteger<HWND>(window);
    if (EntryForHandle(hwnd) == nullptr) {
        return;
    }
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if ((exStyle & WS_EX_LAYERED) == 0) {
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    }
    SetLayeredWindowAttributes(hwnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

// Called on the GUI thread, whose queue holds every change posted to its windows. Only posted
// messages are looked at, so no message sent from another thread runs in here.
bool AlphaChangesWaiting() {
    MSG waiting;
    return PeekMessageW(&waiting, nullptr, kApplyAlpha, kApplyAlpha,
                        PM_NOREMOVE | PM_NOYIELD | PM_QS_POSTMESSAGE) != FALSE;
}

void QueueAlpha(NativeHandle window, int alpha) {
    auto* hwnd = FromInteger<HWND>(window);
    // Only a window of the GUI thread (set once, before any other thread starts): the handle may
    // by now be another program's window, and a null one would post to the calling thread.
    if (hwnd == nullptr || GetWindowThreadProcessId(hwnd, nullptr) != Kit().guiThread) {
        return;
    }
    PostMessageW(hwnd, kApplyAlpha, 0, alpha);
}

}  // namespace tk::detail

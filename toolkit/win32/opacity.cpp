// Whole-window opacity on Win32: a layered window's alpha, set on the GUI thread in the order the
// calls were made, from whichever thread made them.
#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace {

// Sets the opacity of one of the program's windows; a window that is gone is left alone.
void ApplyAlpha(HWND hwnd, int alpha) {
    if (EntryForHandle(hwnd) == nullptr) {
        return;
    }
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if ((exStyle & WS_EX_LAYERED) == 0) {
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    }
    SetLayeredWindowAttributes(hwnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

LRESULT CALLBACK DispatcherProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kApplyAlpha) {
        InterlockedDecrement(&Kit().pendingAlpha);
        ApplyAlpha(reinterpret_cast<HWND>(wParam), static_cast<int>(lParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND detail::CreateDispatcher(HINSTANCE instance) {
    WNDCLASSEXW dispatcher{};
    dispatcher.cbSize = sizeof dispatcher;
    dispatcher.lpfnWndProc = DispatcherProc;
    dispatcher.hInstance = instance;
    dispatcher.lpszClassName = L"Quillomar.Dispatcher";
    if (RegisterClassExW(&dispatcher) == 0) {
        return nullptr;
    }
    return CreateWindowExW(0, dispatcher.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           instance, nullptr);
}

void SetWindowAlpha(NativeHandle window, int alpha) {
    Toolkit& kit = Kit();
    if (alpha < 0 || alpha > 255) {
        alpha = 255;
    }
    // On the GUI thread with nothing waiting the change applies at once, so a window made almost
    // transparent before it is shown never flashes opaque. Otherwise it waits its turn behind the
    // changes posted before it.
    if (IsGuiThread() && InterlockedCompareExchange(&kit.pendingAlpha, 0, 0) == 0) {
        ApplyAlpha(reinterpret_cast<HWND>(window), alpha);
        return;
    }
    HWND dispatcher = kit.dispatcher;
    if (dispatcher == nullptr) {
        return;
    }
    InterlockedIncrement(&kit.pendingAlpha);
    if (!PostMessageW(dispatcher, kApplyAlpha, static_cast<WPARAM>(window), alpha)) {
        InterlockedDecrement(&kit.pendingAlpha);
    }
}

}  // namespace tk

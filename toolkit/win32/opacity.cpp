// Whole-window opacity on Win32: a layered window's alpha. Changes from other threads are posted
// to a message-only window of the GUI thread, whose messages keep their order. The value and the
// thread are checked in the core.
#include "toolkit/opacity.h"
#include "toolkit/win32/backend.h"

namespace tk::detail {
namespace {

LRESULT CALLBACK DispatcherProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kApplyAlpha) {
        InterlockedDecrement(&Kit().pendingAlpha);
        ApplyAlpha(static_cast<NativeHandle>(wParam), static_cast<int>(lParam));
        return 0;
    }
    if (message == kPublishNames) {
        PublishAccessibleNames();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND CreateDispatcher(HINSTANCE instance) {
    WNDCLASSEXW dispatcher{};
    dispatcher.cbSize = sizeof dispatcher;
    dispatcher.lpfnWndProc = DispatcherProc;
    dispatcher.hInstance = instance;
    dispatcher.lpszClassName = kDispatcherClass;
    if (RegisterClassExW(&dispatcher) == 0) {
        return nullptr;
    }
    return CreateWindowExW(0, dispatcher.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           instance, nullptr);
}

void ApplyAlpha(NativeHandle window, int alpha) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    if (EntryForHandle(hwnd) == nullptr) {
        return;
    }
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if ((exStyle & WS_EX_LAYERED) == 0) {
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    }
    SetLayeredWindowAttributes(hwnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

bool AlphaChangesWaiting() {
    return InterlockedCompareExchange(&Kit().pendingAlpha, 0, 0) != 0;
}

void QueueAlpha(NativeHandle window, int alpha) {
    HWND dispatcher = Kit().dispatcher;
    if (dispatcher == nullptr) {
        return;
    }
    InterlockedIncrement(&Kit().pendingAlpha);
    if (!PostMessageW(dispatcher, kApplyAlpha, static_cast<WPARAM>(window), alpha)) {
        InterlockedDecrement(&Kit().pendingAlpha);
    }
}

}  // namespace tk::detail

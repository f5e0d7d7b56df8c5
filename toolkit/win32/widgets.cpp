// The window procedures of the Win32 backend: the main window, painted labels and push buttons that
// never take the focus, each message handled by a small function of its own. Windows are made in
// forms.cpp, keys are read in keys.cpp, windows and labels paint in painting.cpp, the drag-anywhere
// behaviour is in drag.cpp, and what a press or a release means is the core's (controls.cpp).
#include <optional>
#include <utility>

#include "toolkit/win32/backend.h"

namespace tk::detail {
namespace {

WNDPROC buttonProc = nullptr;  // the system button's own procedure, under ours

int SignedLow(LPARAM value) {
    return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(value)));
}
int SignedHigh(LPARAM value) {
    return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(value)));
}

bool Inside(HWND hwnd, LPARAM position) {
    RECT client;
    GetClientRect(hwnd, &client);
    const POINT point{SignedLow(position), SignedHigh(position)};
    return PtInRect(&client, point) != 0;
}

// Where a message's client position lies on the screen.
ScreenPoint ScreenPosition(HWND hwnd, LPARAM position) {
    POINT point{SignedLow(position), SignedHigh(position)};
    ClientToScreen(hwnd, &point);
    return ScreenPoint{point.x, point.y};
}

// A press reported to the core, its position in logical pixels, as the form placed the control.
void Press(PressState& state, const EventHandlers& handlers, MouseButton button, LPARAM position,
           UINT dpi) {
    ReportPress(state, handlers, button, ToLogical(SignedLow(position), dpi),
                ToLogical(SignedHigh(position), dpi), ModifierBits());
}

void Release(const EventHandlers& handlers, MouseButton button, LPARAM position, UINT dpi) {
    ReportRelease(handlers, button, ToLogical(SignedLow(position), dpi),
                  ToLogical(SignedHigh(position), dpi), ModifierBits());
}

WindowEntry* WindowEntryOf(HWND hwnd) {
    return FromInteger<WindowEntry*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

ControlEntry* ControlEntryOf(HWND hwnd) {
    return FromInteger<ControlEntry*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The registry entry a window of ours carries, handed to it at its creation. None while it is
// being created (the system's own handling then goes on) or for a window that has none.
template <typename Entry>
Entry* AttachedEntry(HWND hwnd, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* entry = static_cast<Entry*>(FromInteger<CREATESTRUCTW*>(lParam)->lpCreateParams);
        entry->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(entry));
        return nullptr;
    }
    return FromInteger<Entry*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The label's window, if a left press on the label drags it.
WindowEntry* DraggedByLabel(HWND label) {
    WindowEntry* window = WindowEntryOf(GetParent(label));
    return window != nullptr && window->dragAnywhere ? window : nullptr;
}

// ---- The main window ----

LRESULT OnWindowLeftDown(HWND hwnd, WindowEntry& window, LPARAM lParam) {
    if (window.dragAnywhere) {
        PressToDrag(hwnd, window, ScreenPosition(hwnd, lParam));
    } else {
        Press(window.presses, window.handlers, MouseButton::kLeft, lParam, window.dpi);
    }
    return 0;
}

LRESULT OnWindowLeftUp(HWND hwnd, WindowEntry& window, LPARAM lParam) {
    if (window.dragAnywhere) {
        window.drag.Reset();
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
    } else if (ReleaseCounts(window.presses, MouseButton::kLeft, Inside(hwnd, lParam))) {
        Release(window.handlers, MouseButton::kLeft, lParam, window.dpi);
    }
    return 0;
}

LRESULT OnWindowRightUp(HWND hwnd, WindowEntry& window, LPARAM lParam) {
    if (ReleaseCounts(window.presses, MouseButton::kRight, Inside(hwnd, lParam))) {
        Release(window.handlers, MouseButton::kRight, lParam, window.dpi);
    }
    return 0;
}

// The system suggests the rectangle that keeps the window's logical size on the new display; the
// fonts, the controls and the shape then follow.
LRESULT OnDpiChanged(HWND hwnd, WindowEntry& window, WPARAM wParam, LPARAM lParam) {
    const auto* suggested = FromInteger<const RECT*>(lParam);
    SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    AdoptDpi(window, LOWORD(wParam));
    return 0;
}

// Every size down to 0: the collapse shrinks the window to a point.
LRESULT OnGetMinMaxInfo(LPARAM lParam) {
    FromInteger<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{0, 0};
    return 0;
}

// The messages the main window answers itself; none for those left to the system.
std::optional<LRESULT> WindowMessage(HWND hwnd, WindowEntry& window, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
    switch (message) {
        case kApplyAlpha:
            ApplyAlpha(reinterpret_cast<NativeHandle>(hwnd), static_cast<int>(lParam));
            return 0;
        case kPublishNames:
            PublishAccessibleNames();
            return 0;
        case WM_GETMINMAXINFO:
            return OnGetMinMaxInfo(lParam);
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT:
            PaintWindow(hwnd, window);
            return 0;
        case WM_KEYDOWN:
            return 0;  // keys act on release; a held key repeats its press, never its release
        case WM_SYSKEYUP:
        case WM_KEYUP:
            // Both taken here, so that releasing Alt does not open the (absent) window menu.
            KeyReleased(window, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            return OnWindowLeftDown(hwnd, window, lParam);
        case WM_MOUSEMOVE:
            DragMotion(window, wParam, ScreenPosition(hwnd, lParam));
            return 0;
        case WM_LBUTTONUP:
            return OnWindowLeftUp(hwnd, window, lParam);
        case WM_CAPTURECHANGED:
            window.drag.Reset();
            return 0;
        case WM_RBUTTONDOWN:
            Press(window.presses, window.handlers, MouseButton::kRight, lParam, window.dpi);
            return 0;
        case WM_RBUTTONUP:
            return OnWindowRightUp(hwnd, window, lParam);
        case WM_DPICHANGED:
            return OnDpiChanged(hwnd, window, wParam, lParam);
        case WM_GETOBJECT:
            PublishAccessibleNames();
            return std::nullopt;
        case WM_NCDESTROY:
            ForgetWindow(hwnd);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// ---- Labels ----
// A release counts only over the label that took the press; the label holds the mouse in
// between, so a release elsewhere comes back here.

LRESULT OnLabelDown(HWND hwnd, ControlEntry& label, MouseButton button, LPARAM lParam) {
    if (button == MouseButton::kLeft) {
        if (WindowEntry* dragged = DraggedByLabel(hwnd)) {
            PressToDrag(hwnd, *dragged, ScreenPosition(hwnd, lParam));
            return 0;
        }
    }
    SetCapture(hwnd);
    Press(label.presses, label.handlers, button, lParam, DpiOf(hwnd));
    return 0;
}

LRESULT OnLabelUp(HWND hwnd, ControlEntry& label, MouseButton button, LPARAM lParam) {
    const bool left = button == MouseButton::kLeft;
    if (WindowEntry* dragged = DraggedByLabel(hwnd); left && dragged != nullptr) {
        dragged->drag.Reset();
        // A right button still down keeps the mouse for its own release.
        if (!label.presses.right && GetCapture() == hwnd) {
            ReleaseCapture();
        }
        return 0;
    }
    const bool wasDown = left ? label.presses.left : label.presses.right;
    const bool counts = ReleaseCounts(label.presses, button, Inside(hwnd, lParam));
    // The mouse goes back once the last button pressed here is up, before any handler runs.
    if (wasDown && !label.presses.left && !label.presses.right && GetCapture() == hwnd) {
        ReleaseCapture();
    }
    if (counts) {
        Release(label.handlers, button, lParam, DpiOf(hwnd));
    }
    return 0;
}

LRESULT OnLabelMotion(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (WindowEntry* dragged = DraggedByLabel(hwnd)) {
        DragMotion(*dragged, wParam, ScreenPosition(hwnd, lParam));
    }
    return 0;
}

LRESULT OnLabelCaptureLost(HWND hwnd, ControlEntry& label) {
    label.presses = PressState{};
    if (WindowEntry* dragged = DraggedByLabel(hwnd)) {
        dragged->drag.Reset();
    }
    return 0;
}

LRESULT OnPrintClient(HWND hwnd, const ControlEntry& label, WPARAM wParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    PaintLabel(FromInteger<HDC>(wParam), label, client);
    return 0;
}

// What labels and buttons answer alike: a screen reader's question, and their window's end. An
// answer to give, or none to leave the message to the class's own procedure.
std::optional<LRESULT> ControlMessage(HWND hwnd, ControlEntry& control, UINT message, WPARAM wParam,
                                      LPARAM lParam) {
    if (message == WM_GETOBJECT) {
        PublishAccessibleNames();
        if (const LRESULT answer = AnswerIfCovered(hwnd, wParam, lParam)) {
            return answer;
        }
    } else if (message == WM_NCDESTROY) {
        control.hwnd = nullptr;
    }
    return std::nullopt;
}

std::optional<LRESULT> LabelMessage(HWND hwnd, ControlEntry& label, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT:
            PaintLabelNow(hwnd, label);
            return 0;
        case WM_PRINTCLIENT:
            return OnPrintClient(hwnd, label, wParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnLabelDown(hwnd, label, MouseButton::kLeft, lParam);
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return OnLabelDown(hwnd, label, MouseButton::kRight, lParam);
        case WM_MOUSEMOVE:
            return OnLabelMotion(hwnd, wParam, lParam);
        case WM_LBUTTONUP:
            return OnLabelUp(hwnd, label, MouseButton::kLeft, lParam);
        case WM_RBUTTONUP:
            return OnLabelUp(hwnd, label, MouseButton::kRight, lParam);
        case WM_CAPTURECHANGED:
            return OnLabelCaptureLost(hwnd, label);
        default:
            return ControlMessage(hwnd, label, message, wParam, lParam);
    }
}

// ---- Buttons ----
// The system's push button, except that it never takes the focus: a press holds the mouse and
// shows the button down, a release over it clicks. The window keeps the keys.

LRESULT OnButtonUp(HWND hwnd, ControlEntry& button, LPARAM lParam) {
    const bool wasDown = button.presses.left;
    const bool counts = ReleaseCounts(button.presses, MouseButton::kLeft, Inside(hwnd, lParam));
    if (wasDown) {
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
        SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
    }
    if (counts && button.handlers.clicked != nullptr) {
        button.handlers.clicked();
    }
    return 0;
}

std::optional<LRESULT> ButtonMessage(HWND hwnd, ControlEntry& button, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            button.presses.left = true;
            SetCapture(hwnd);
            SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
            return 0;
        case WM_MOUSEMOVE:
            if (button.presses.left) {
                SendMessageW(hwnd, BM_SETSTATE, Inside(hwnd, lParam) ? TRUE : FALSE, 0);
            }
            return 0;
        case WM_LBUTTONUP:
            return OnButtonUp(hwnd, button, lParam);
        case WM_CAPTURECHANGED:
            if (std::exchange(button.presses.left, false)) {
                SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
            }
            return 0;
        default:
            return ControlMessage(hwnd, button, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = AttachedEntry<WindowEntry>(hwnd, message, lParam);
    const auto answer =
        window != nullptr ? WindowMessage(hwnd, *window, message, wParam, lParam) : std::nullopt;
    return answer ? *answer : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* label = AttachedEntry<ControlEntry>(hwnd, message, lParam);
    const auto answer =
        label != nullptr ? LabelMessage(hwnd, *label, message, wParam, lParam) : std::nullopt;
    return answer ? *answer : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlEntry* button = ControlEntryOf(hwnd);
    const auto answer =
        button != nullptr ? ButtonMessage(hwnd, *button, message, wParam, lParam) : std::nullopt;
    return answer ? *answer : CallWindowProcW(buttonProc, hwnd, message, wParam, lParam);
}

WNDPROC& SystemButtonProc() {
    return buttonProc;
}

}  // namespace tk::detail

// The window classes of the Win32 backend: the main window, painted labels and push buttons that
// never take the focus, and their messages. Keys are read in keys.cpp, labels paint in
// painting.cpp, and the drag-anywhere behaviour is in drag.cpp.
#include <algorithm>
#include <optional>
#include <utility>

#include "toolkit/opacity.h"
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

// The position goes to the handler in logical pixels, as the form placed the control.
void Raise(MouseHandler handler, LPARAM position, UINT dpi) {
    if (handler != nullptr) {
        handler(ToLogical(SignedLow(position), dpi), ToLogical(SignedHigh(position), dpi),
                ModifierBits());
    }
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

WindowEntry* WindowEntryOf(HWND hwnd) {
    return reinterpret_cast<WindowEntry*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

ControlEntry* ControlEntryOf(HWND hwnd) {
    return reinterpret_cast<ControlEntry*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The registry entry a window of ours carries, handed to it at its creation. None while it is
// being created (the system's own handling then goes on) or for a window that has none.
template <typename Entry>
Entry* AttachedEntry(HWND hwnd, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* entry = static_cast<Entry*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        entry->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(entry));
        return nullptr;
    }
    return reinterpret_cast<Entry*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The label's window, if a left press on the label drags it.
WindowEntry* DraggedByLabel(HWND label) {
    WindowEntry* window = WindowEntryOf(GetParent(label));
    return window != nullptr && window->dragAnywhere ? window : nullptr;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowEntry* entry = AttachedEntry<WindowEntry>(hwnd, message, lParam);
    if (entry == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case kApplyAlpha:
            ApplyAlpha(reinterpret_cast<NativeHandle>(hwnd), static_cast<int>(lParam));
            return 0;
        case kPublishNames:
            PublishAccessibleNames();
            return 0;
        case WM_GETMINMAXINFO:
            // Every size down to 0: the collapse shrinks the window to a point.
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{0, 0};
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            HBRUSH brush = CreateSolidBrush(ToColorRef(entry->backColour));
            FillRect(dc, &paint.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_KEYDOWN:
            // Keys act on release; a held key repeats its press, never its release.
            return 0;
        case WM_SYSKEYUP:
        case WM_KEYUP:
            // Taken here, so that releasing Alt does not open the (absent) window menu.
            if (entry->handlers.keyReleased != nullptr) {
                entry->handlers.keyReleased(VirtualKey(wParam), ModifierBits());
            }
            return 0;
        case WM_LBUTTONDOWN:
            if (entry->dragAnywhere) {
                PressToDrag(hwnd, *entry, ScreenPosition(hwnd, lParam));
                return 0;
            }
            Raise(entry->handlers.leftPressed, lParam, entry->dpi);
            return 0;
        case WM_MOUSEMOVE:
            DragMotion(*entry, wParam, ScreenPosition(hwnd, lParam));
            return 0;
        case WM_LBUTTONUP:
            if (entry->dragAnywhere) {
                entry->drag.Reset();
                if (GetCapture() == hwnd) {
                    ReleaseCapture();
                }
                return 0;
            }
            Raise(entry->handlers.leftReleased, lParam, entry->dpi);
            return 0;
        case WM_CAPTURECHANGED:
            entry->drag.Reset();
            return 0;
        case WM_RBUTTONDOWN:
            entry->rightDown = true;
            Raise(entry->handlers.rightPressed, lParam, entry->dpi);
            return 0;
        case WM_RBUTTONUP:
            if (std::exchange(entry->rightDown, false) && Inside(hwnd, lParam)) {
                Raise(entry->handlers.rightReleased, lParam, entry->dpi);
            }
            return 0;
        case WM_DPICHANGED: {
            // The system suggests the rectangle that keeps the window's logical size on the new
            // display; the fonts, the controls and the shape then follow.
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            AdoptDpi(*entry, LOWORD(wParam));
            return 0;
        }
        case WM_GETOBJECT:
            PublishAccessibleNames();
            break;
        case WM_NCDESTROY:
            ForgetWindow(hwnd);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Presses and releases on a label. A release counts only over the label that took the press, as
// a click does; the label holds the mouse in between, so a release elsewhere comes back here.
LRESULT LabelMouse(HWND hwnd, ControlEntry& label, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowEntry* dragged = DraggedByLabel(hwnd);
    const UINT dpi = DpiOf(hwnd);
    switch (message) {
        case WM_LBUTTONDOWN:
            if (dragged != nullptr) {
                PressToDrag(hwnd, *dragged, ScreenPosition(hwnd, lParam));
                return 0;
            }
            label.leftDown = true;
            SetCapture(hwnd);
            Raise(label.handlers.leftPressed, lParam, dpi);
            return 0;
        case WM_RBUTTONDOWN:
            label.rightDown = true;
            SetCapture(hwnd);
            Raise(label.handlers.rightPressed, lParam, dpi);
            return 0;
        case WM_MOUSEMOVE:
            if (dragged != nullptr) {
                DragMotion(*dragged, wParam, ScreenPosition(hwnd, lParam));
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            const bool left = message == WM_LBUTTONUP;
            if (left && dragged != nullptr) {
                dragged->drag.Reset();
                // A right button still down keeps the mouse for its own release.
                if (!label.rightDown && GetCapture() == hwnd) {
                    ReleaseCapture();
                }
                return 0;
            }
            bool& down = left ? label.leftDown : label.rightDown;
            if (!std::exchange(down, false)) {
                return 0;
            }
            if (!label.leftDown && !label.rightDown && GetCapture() == hwnd) {
                ReleaseCapture();
            }
            if (Inside(hwnd, lParam)) {
                Raise(left ? label.handlers.leftReleased : label.handlers.rightReleased, lParam,
                      dpi);
            }
            return 0;
        }
        default:
            return 0;
    }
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

LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlEntry* label = AttachedEntry<ControlEntry>(hwnd, message, lParam);
    if (label == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT: {
            // Cleared first: the paint shows every write made before it.
            label->repaintPending = false;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            RECT client;
            GetClientRect(hwnd, &client);
            PaintLabel(dc, *label, client);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client;
            GetClientRect(hwnd, &client);
            PaintLabel(reinterpret_cast<HDC>(wParam), *label, client);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return LabelMouse(hwnd, *label, WM_LBUTTONDOWN, wParam, lParam);
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return LabelMouse(hwnd, *label, WM_RBUTTONDOWN, wParam, lParam);
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            return LabelMouse(hwnd, *label, message, wParam, lParam);
        case WM_CAPTURECHANGED:
            label->leftDown = false;
            label->rightDown = false;
            if (WindowEntry* dragged = DraggedByLabel(hwnd)) {
                dragged->drag.Reset();
            }
            return 0;
        default:
            if (const std::optional<LRESULT> answer =
                    ControlMessage(hwnd, *label, message, wParam, lParam)) {
                return *answer;
            }
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The system's push button, except that it never takes the focus: a press holds the mouse and
// shows the button down, a release over it clicks. The window keeps the keys.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlEntry* button = ControlEntryOf(hwnd);
    if (button != nullptr) {
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                button->leftDown = true;
                SetCapture(hwnd);
                SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
                return 0;
            case WM_MOUSEMOVE:
                if (button->leftDown) {
                    SendMessageW(hwnd, BM_SETSTATE, Inside(hwnd, lParam) ? TRUE : FALSE, 0);
                }
                return 0;
            case WM_LBUTTONUP:
                if (std::exchange(button->leftDown, false)) {
                    if (GetCapture() == hwnd) {
                        ReleaseCapture();
                    }
                    SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
                    if (Inside(hwnd, lParam) && button->handlers.clicked != nullptr) {
                        button->handlers.clicked();
                    }
                }
                return 0;
            case WM_CAPTURECHANGED:
                if (std::exchange(button->leftDown, false)) {
                    SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
                }
                return 0;
            default:
                if (const std::optional<LRESULT> answer =
                        ControlMessage(hwnd, *button, message, wParam, lParam)) {
                    return *answer;
                }
                break;
        }
    }
    return CallWindowProcW(buttonProc, hwnd, message, wParam, lParam);
}

}  // namespace

bool RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = WindowProc;
    window.hInstance = instance;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's icon, where its .exe carries one as icon 1: Explorer reads it from the file,
    // but the taskbar and Alt+Tab take it from the window class (Wine's only from there).
    window.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXICON),
                                                 GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    window.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    window.lpszClassName = kWindowClass;
    WNDCLASSEXW label = window;
    label.lpfnWndProc = LabelProc;
    label.lpszClassName = kLabelClass;
    WNDCLASSEXW button{};
    button.cbSize = sizeof button;
    if (!GetClassInfoExW(nullptr, L"BUTTON", &button)) {
        return false;
    }
    buttonProc = button.lpfnWndProc;
    return RegisterClassExW(&window) != 0 && RegisterClassExW(&label) != 0;
}

HWND CreateMainWindow(WindowEntry& entry, const WindowForm& form) {
    DWORD style = WS_CLIPCHILDREN | (form.borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW);
    DWORD exStyle = 0;
    if (form.alwaysOnTop) {
        exStyle |= WS_EX_TOPMOST;
    }
    // A borderless window is kept on the taskbar only when asked for explicitly.
    exStyle |= form.showInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    const int width = std::max(form.width, 0);
    const int height = std::max(form.height, 0);
    int left = form.left;
    int top = form.top;
    if (form.startCentred) {
        left = static_cast<int>((ScreenWidth() - form.width) / 2.0);
        top = static_cast<int>((ScreenHeight() - form.height) / 2.0);
    }
    // The form counts from the primary monitor's corner, so the window opens there, at that
    // monitor's density. Should the system put it on a display of another density after all, it
    // is sized again for that one before anything is drawn.
    entry.dpi = PrimaryDpi();
    const std::wstring caption = Widen(form.caption);
    HWND hwnd =
        CreateWindowExW(exStyle, kWindowClass, caption.c_str(), style, ToDevice(left, entry.dpi),
                        ToDevice(top, entry.dpi), ToDevice(width, entry.dpi),
                        ToDevice(height, entry.dpi), nullptr, nullptr, Kit().instance, &entry);
    if (hwnd != nullptr && WindowDpi(hwnd) != entry.dpi) {
        entry.dpi = WindowDpi(hwnd);
        SetWindowPos(hwnd, nullptr, ToDevice(left, entry.dpi), ToDevice(top, entry.dpi),
                     ToDevice(width, entry.dpi), ToDevice(height, entry.dpi),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    return hwnd;
}

HWND CreateControlWindow(WindowEntry& window, ControlEntry& control, int left, int top, int width,
                         int height, bool visible, const std::wstring& text) {
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
    if (control.kind == ControlKind::kLabel) {
        return CreateWindowExW(0, kLabelClass, L"", style, left, top, width, height, window.hwnd,
                               nullptr, Kit().instance, &control);
    }
    HWND hwnd = CreateWindowExW(0, L"BUTTON", text.c_str(), style | BS_PUSHBUTTON, left, top, width,
                                height, window.hwnd, nullptr, Kit().instance, nullptr);
    if (hwnd == nullptr) {
        return nullptr;
    }
    control.hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc));
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control.font), FALSE);
    return hwnd;
}

}  // namespace tk::detail

// The window classes of the Win32 backend: the main window, painted labels and push buttons that
// never take the focus: painting, key and mouse messages (keys.cpp reads the keys), the drag.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "toolkit/label_text.h"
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

// A left press on the window or one of its labels (pressed): it becomes a drag once the pointer
// leaves the box the system lets a click wander in, and the control holds the mouse until then.
void PressToDrag(HWND pressed, WindowEntry& window, LPARAM position) {
    window.drag.Press(ScreenPosition(pressed, position), GetSystemMetrics(SM_CXDRAG) / 2,
                      GetSystemMetrics(SM_CYDRAG) / 2);
    SetCapture(pressed);
}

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

// The pointer moved over the control that took a left press (pressed). Once the press becomes a
// drag, the window first goes as far as the pointer went, so that it stays under the pointer
// where it was grabbed, and the system moves it on.
void DragMotion(HWND pressed, WindowEntry& window, WPARAM keys, LPARAM position) {
    const ScreenPoint at = ScreenPosition(pressed, position);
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

// The registry's side of a window going away: its fonts, then the entry itself.
void ForgetWindow(HWND hwnd) {
    auto& windows = Kit().windows;
    for (auto& entry : windows) {
        if (entry->hwnd == hwnd) {
            for (const WindowFont& font : entry->fonts) {
                DeleteObject(font.handle);
            }
            entry->fonts.clear();
            entry->hwnd = nullptr;
        }
    }
    std::erase_if(windows, [](const auto& entry) { return entry->hwnd == nullptr; });
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowEntry* entry = AttachedEntry<WindowEntry>(hwnd, message, lParam);
    if (entry == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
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
                PressToDrag(hwnd, *entry, lParam);
                return 0;
            }
            Raise(entry->handlers.leftPressed, lParam, entry->dpi);
            return 0;
        case WM_MOUSEMOVE:
            DragMotion(hwnd, *entry, wParam, lParam);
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
                PressToDrag(hwnd, *dragged, lParam);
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
                DragMotion(hwnd, *dragged, wParam, lParam);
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
        case WM_GETOBJECT:
            if (const LRESULT answer = AnswerIfCovered(hwnd, wParam, lParam)) {
                return answer;
            }
            break;
        case WM_NCDESTROY:
            label->hwnd = nullptr;
            break;
        default:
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
            case WM_GETOBJECT:
                if (const LRESULT answer = AnswerIfCovered(hwnd, wParam, lParam)) {
                    return answer;
                }
                break;
            case WM_NCDESTROY:
                button->hwnd = nullptr;
                break;
            default:
                break;
        }
    }
    return CallWindowProcW(buttonProc, hwnd, message, wParam, lParam);
}

}  // namespace

COLORREF ToColorRef(Colour colour) {
    if (colour == kButtonFace) {
        return GetSysColor(COLOR_BTNFACE);
    }
    // The toolkit packs colours as COLORREF does: red in the low byte.
    return static_cast<COLORREF>(colour) & 0x00FFFFFFu;
}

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

// A label that is not showing keeps its flag until it is shown again: showing it asks for the
// paint that clears it.
void RepaintLabel(ControlEntry& label) {
    if (!label.repaintPending) {
        label.repaintPending = true;
        InvalidateRect(label.hwnd, nullptr, FALSE);
    }
}

// The background colour over the whole area, then the text on one line, placed by the alignment.
void PaintLabel(HDC dc, const ControlEntry& label, const RECT& area) {
    HBRUSH brush = CreateSolidBrush(ToColorRef(label.look.backColour));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    const std::wstring& text = label.look.text;
    if (text.empty()) {
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(label.look.textColour));
    HGDIOBJ previous = SelectObject(dc, label.font);
    const int length = static_cast<int>(text.size());
    const int width = area.right - area.left;
    HFONT smaller = nullptr;
    SIZE extent{};
    // A single line wider than the label is drawn in a smaller size of the same font.
    if (!label.look.wordWrap && width > 0 &&
        GetTextExtentPoint32W(dc, text.c_str(), length, &extent) && extent.cx > width) {
        TEXTMETRICW metrics{};
        LOGFONTW font{};
        if (GetTextMetricsW(dc, &metrics) && GetObjectW(label.font, sizeof font, &font) != 0) {
            const int pixels = metrics.tmHeight - metrics.tmInternalLeading;
            font.lfHeight = -FittedTextSize(pixels, width, static_cast<int>(extent.cx));
            font.lfWidth = 0;
            smaller = CreateFontIndirectW(&font);
            if (smaller != nullptr) {
                SelectObject(dc, smaller);
            }
        }
    }
    RECT box = area;
    const UINT lines = label.look.wordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    DrawTextW(dc, text.c_str(), length, &box, label.look.format | lines | DT_NOPREFIX);
    SelectObject(dc, previous);
    if (smaller != nullptr) {
        DeleteObject(smaller);
    }
}

}  // namespace tk::detail

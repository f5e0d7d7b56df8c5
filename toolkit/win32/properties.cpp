// Properties of windows and controls on Win32: place, size, visibility, colour and text, moves,
// the screen's size, native handles and the keyboard focus. A label's text and colour go through
// the core to painting.cpp.
#include <algorithm>

#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

RECT detail::PlaceOf(HWND hwnd, bool isWindow) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    if (!isWindow) {
        MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
    }
    return rect;
}

namespace {

void Place(HWND hwnd, int left, int top, int width, int height) {
    SetWindowPos(hwnd, nullptr, left, top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

}  // namespace

// Places and sizes are told in logical pixels at the window's density. Each number converts on
// its own, so a width written is the width read, wherever the left edge lies.
std::int32_t ReadProperty(ControlRef ref, Prop property) {
    ControlEntry* control = nullptr;
    HWND hwnd = HandleOf(ref, &control);
    const RECT rect = PlaceOf(hwnd, control == nullptr);
    const UINT dpi = WindowOf(ref).dpi;
    switch (property) {
        case Prop::kLeft:
            return ToLogical(rect.left, dpi);
        case Prop::kTop:
            return ToLogical(rect.top, dpi);
        case Prop::kWidth:
            return ToLogical(rect.right - rect.left, dpi);
        case Prop::kHeight:
            return ToLogical(rect.bottom - rect.top, dpi);
        case Prop::kVisible:
            return HasShownStyle(hwnd) ? 1 : 0;
        case Prop::kBackColour:
            if (control == nullptr) {
                return WindowOf(ref).backColour;
            }
            if (control->kind == ControlKind::kLabel) {
                return control->look.backColour;
            }
            break;
        default:
            break;
    }
    Fail("property not readable as a number", ref);
}

void detail::WriteNumber(ControlRef ref, Prop property, std::int32_t value) {
    ControlEntry* control = nullptr;
    HWND hwnd = HandleOf(ref, &control);
    switch (property) {
        case Prop::kVisible:
            ShowWindow(hwnd, value != 0 ? SW_SHOWNA : SW_HIDE);
            return;
        case Prop::kBackColour:
            if (control != nullptr) {
                Fail("property not writable as a number", ref);
            }
            WindowOf(ref).backColour = value;
            InvalidateRect(hwnd, nullptr, FALSE);
            return;
        case Prop::kLeft:
        case Prop::kTop:
        case Prop::kWidth:
        case Prop::kHeight:
            break;
        default:
            Fail("property not writable as a number", ref);
    }
    // Only a placement needs the place as it is (under Wine, a trip to its server). Only the
    // number written converts; the others stay as they are in device pixels, so a step of the
    // collapse moves one edge and nothing else.
    const RECT rect = PlaceOf(hwnd, control == nullptr);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const UINT dpi = WindowOf(ref).dpi;
    const int device = ToDevice(value, dpi);
    const int size = ToDevice(std::max(value, 0), dpi);  // every size down to 0; below it is 0
    if (property == Prop::kLeft) {
        Place(hwnd, device, rect.top, width, height);
    } else if (property == Prop::kTop) {
        Place(hwnd, rect.left, device, width, height);
    } else if (property == Prop::kWidth) {
        Place(hwnd, rect.left, rect.top, size, height);
    } else {
        Place(hwnd, rect.left, rect.top, width, size);
    }
}

void detail::SetCaption(ControlRef ref, std::string_view text) {
    SetWindowTextW(HandleOf(ref), Widen(text).c_str());
}

std::string ReadText(ControlRef ref, Prop property) {
    ControlEntry* control = nullptr;
    HWND hwnd = HandleOf(ref, &control);
    if (property != Prop::kText) {
        Fail("property not readable as text", ref);
    }
    if (control != nullptr && control->kind == ControlKind::kLabel) {
        return Narrow(control->look.text);
    }
    return Narrow(WindowText(hwnd));
}

void MoveControl(ControlRef ref, int left, int top) {
    HWND hwnd = HandleOf(ref);
    const UINT dpi = WindowOf(ref).dpi;
    SetWindowPos(hwnd, nullptr, ToDevice(left, dpi), ToDevice(top, dpi), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// The primary monitor in logical pixels at its own density, as a window opening there counts.
int ScreenWidth() {
    return ToLogical(GetSystemMetrics(SM_CXSCREEN), PrimaryDpi());
}

int ScreenHeight() {
    return ToLogical(GetSystemMetrics(SM_CYSCREEN), PrimaryDpi());
}

// The primary monitor's area outside the taskbar and any docked bars. Should the system not
// tell, the whole screen is taken, as before.
ScreenArea WorkArea() {
    RECT free{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &free, 0) == FALSE || free.right <= free.left ||
        free.bottom <= free.top) {
        return {0, 0, ScreenWidth(), ScreenHeight()};
    }
    const UINT dpi = PrimaryDpi();
    return {ToLogical(free.left, dpi), ToLogical(free.top, dpi),
            ToLogical(free.right - free.left, dpi), ToLogical(free.bottom - free.top, dpi)};
}

NativeHandle WindowHandle(ControlRef window) {
    return reinterpret_cast<NativeHandle>(HandleOf(ControlRef{window.window, 0}));
}

void FocusWindow(ControlRef window) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
}

}  // namespace tk

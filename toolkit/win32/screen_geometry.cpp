// Screen geometry on Win32: the density of the system, a monitor and a window, and the conversion
// between the toolkit's logical pixels and the device pixels Windows speaks.
#include "toolkit/win32/backend.h"

namespace tk::detail {
namespace {

// Calls of newer systems, looked up at run time so that the program still starts where they are
// missing: GetDpiForWindow and GetDpiForSystem came with Windows 10 1607, GetDpiForMonitor (in
// shcore) with Windows 8.1. The prototypes are written out here as their documentation gives them.
using DpiForWindowCall = UINT(WINAPI*)(HWND);
using DpiForSystemCall = UINT(WINAPI*)();
using DpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI: the density the user chose

struct DpiCalls {
    DpiForWindowCall forWindow = nullptr;
    DpiForSystemCall forSystem = nullptr;
    DpiForMonitorCall forMonitor = nullptr;
};

const DpiCalls& Calls() {
    static const DpiCalls calls = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        HMODULE shell = LoadSystemLibrary(L"shcore.dll");
        return DpiCalls{
            .forWindow = LookUp<DpiForWindowCall>(user, "GetDpiForWindow"),
            .forSystem = LookUp<DpiForSystemCall>(user, "GetDpiForSystem"),
            .forMonitor = LookUp<DpiForMonitorCall>(shell, "GetDpiForMonitor"),
        };
    }();
    return calls;
}

// A density of 0 would divide by zero below; the system never reports one, but a stand-in does.
UINT Sane(UINT dpi) {
    return dpi != 0 ? dpi : kLogicalDpi;
}

}  // namespace

UINT SystemDpi() {
    if (Calls().forSystem != nullptr) {
        return Sane(Calls().forSystem());
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return Sane(dpi > 0 ? static_cast<UINT>(dpi) : 0);
}

UINT MonitorDpi(HMONITOR monitor) {
    UINT x = 0;
    UINT y = 0;
    if (monitor != nullptr && Calls().forMonitor != nullptr &&
        SUCCEEDED(Calls().forMonitor(monitor, kEffectiveDpi, &x, &y)) && x != 0) {
        return x;
    }
    return SystemDpi();
}

UINT PrimaryDpi() {
    return MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

UINT WindowDpi(HWND hwnd) {
    if (Calls().forWindow != nullptr) {
        if (const UINT dpi = Calls().forWindow(hwnd); dpi != 0) {
            return dpi;
        }
    }
    return MonitorDpi(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

// Rounded to the nearest pixel. From logical to device and back gives the same number at every
// density of 96 and above, so a value the program reads back is the one it wrote, and the
// collapse's steps of 4 and 2 never drift.
int ToDevice(int logical, UINT dpi) {
    return MulDiv(logical, static_cast<int>(dpi), static_cast<int>(kLogicalDpi));
}

int ToLogical(int device, UINT dpi) {
    return MulDiv(device, static_cast<int>(kLogicalDpi), static_cast<int>(Sane(dpi)));
}

UINT DpiOf(HWND hwnd) {
    if (const WindowEntry* window = EntryForHandle(hwnd)) {
        return window->dpi;
    }
    if (const WindowEntry* parent = EntryForHandle(GetParent(hwnd))) {
        return parent->dpi;
    }
    return WindowDpi(hwnd);
}

}  // namespace tk::detail

// The test hooks of toolkit/testing.h that read what the Win32 backend shows: controls under a
// point, focus, opacity, shape, frame, fonts and the pixels a control paints.
#include "toolkit/testing.h"
#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace testing {

// The point is in logical pixels from the corner of the client area, and is scaled by the window's
// current density before Windows is asked.
ControlRef ControlAt(ControlRef window, int x, int y) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    const UINT dpi = WindowOf(window).dpi;
    HWND child =
        ChildWindowFromPointEx(hwnd, POINT{ToDevice(x, dpi), ToDevice(y, dpi)}, CWP_SKIPINVISIBLE);
    // Windows gives back the window itself where no visible child lies under the point, and null
    // where the point is outside it. A handle that yields no reference falls back to the window.
    const ControlRef ref = RefForHandle(child);
    return ref.IsNull() ? ControlRef{window.window, 0} : ref;
}

// The entry is looked up without assuming that it is there, and an entry whose native window is
// gone counts as no window.
bool WindowExists(ControlRef window) {
    const WindowEntry* entry = FindWindowEntry(window.window);
    return entry != nullptr && IsWindow(entry->hwnd) != FALSE;
}

bool HasFocus(ControlRef window) {
    // GetFocus sees only the calling thread's windows, so this must run on the thread that made
    // the window. Focus on a child control gives false.
    return GetFocus() == HandleOf(ControlRef{window.window, 0});
}

int WindowAlpha(ControlRef window) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    BYTE alpha = 255;
    DWORD flags = 0;
    // Alpha means something only on a layered window whose LWA_ALPHA flag is set; otherwise the
    // window is opaque and the answer is 255.
    if ((GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0 &&
        GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags) != FALSE &&
        (flags & LWA_ALPHA) != 0) {
        return alpha;
    }
    return 255;
}

bool InShape(ControlRef window, int x, int y) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    const UINT dpi = WindowOf(window).dpi;
    x = ToDevice(x, dpi);
    y = ToDevice(y, dpi);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // Right and bottom edges are exclusive: a window 200 device pixels wide takes x from 0 to 199.
    if (x < 0 || y < 0 || x >= rect.right - rect.left || y >= rect.bottom - rect.top) {
        return false;
    }
    // GetWindowRgn copies into a region that must already exist. The copy belongs to this
    // function, which deletes it after the test.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(hwnd, region);
    // ERROR is also the answer for a window with no region set, where the whole rectangle shows.
    const bool kept = kind == ERROR || kind == NULLREGION || PtInRegion(region, x, y) != 0;
    DeleteObject(region);
    return kept;
}

bool IsFrameless(ControlRef window) {
    const LONG style = GetWindowLongW(HandleOf(ControlRef{window.window, 0}), GWL_STYLE);
    // WS_CAPTION is made of two border bits, so either one alone already counts as a frame.
    return (style & (WS_CAPTION | WS_THICKFRAME)) == 0;
}

bool IsAlwaysOnTop(ControlRef window) {
    return (GetWindowLongW(HandleOf(ControlRef{window.window, 0}), GWL_EXSTYLE) & WS_EX_TOPMOST) !=
           0;
}

std::string Caption(ControlRef window) {
    return Narrow(WindowText(HandleOf(ControlRef{window.window, 0})));
}

int DeviceWidth(ControlRef ref) {
    RECT rect{};
    GetWindowRect(HandleOf(ref), &rect);
    return rect.right - rect.left;
}

// The rectangle Windows suggests keeps the window's corner and its logical size.
bool ChangeDisplayDensity(ControlRef window, int dotsPerInch) {
    WindowEntry& entry = WindowOf(window);
    RECT rect{};
    GetWindowRect(entry.hwnd, &rect);
    const UINT dpi = static_cast<UINT>(dotsPerInch);
    // The size goes through logical pixels with entry.dpi, which still holds the old density until
    // the message below is handled.
    rect.right = rect.left + ToDevice(ToLogical(rect.right - rect.left, entry.dpi), dpi);
    rect.bottom = rect.top + ToDevice(ToLogical(rect.bottom - rect.top, entry.dpi), dpi);
    // Sent, not posted: OnDpiChanged has resized the window and adopted the density before this
    // returns, and the local rectangle outlives its use.
    SendMessageW(entry.hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
    return true;
}

FontInfo LabelFont(ControlRef label) {
    ControlEntry* control = nullptr;
    HWND hwnd = HandleOf(label, &control);
    if (control == nullptr || control->kind != ControlKind::kLabel) {
        Fail("not a label", label);
    }
    HDC dc = GetDC(hwnd);
    // Face and metrics are read from the font selected in the device context, so the label's own
    // goes in first and the previous one returns before the release.
    HGDIOBJ previous = SelectObject(dc, control->font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(hwnd, dc);
    // A font asked for by its character height is scaled to exactly that height; Wine rounds its
    // ascent and descent apart and reports a pixel more, so the height asked for is the answer.
    LOGFONTW asked{};
    GetObjectW(control->font, sizeof asked, &asked);
    // A negative lfHeight is a character height, so -16 gives 16. Otherwise the internal leading
    // comes off the cell height: 20 less 4 gives 16.
    const int devicePixels =
        asked.lfHeight < 0 ? -asked.lfHeight : metrics.tmHeight - metrics.tmInternalLeading;
    const int pixelSize = ToLogical(devicePixels, WindowOf(label).dpi);
    // DT_LEFT and DT_TOP are zero and cannot be tested for, so near is what remains when neither
    // other flag is set.
    const UINT format = control->look.format;
    FontInfo font{.family = Narrow(face),
                  .pixelSize = pixelSize,
                  .devicePixelSize = devicePixels,
                  .bold = metrics.tmWeight > FW_MEDIUM,
                  .textColour = control->look.textColour,
                  .horizontal = (format & DT_CENTER) != 0  ? Align::kCentre
                                : (format & DT_RIGHT) != 0 ? Align::kFar
                                                           : Align::kNear,
                  .vertical = (format & DT_VCENTER) != 0  ? Align::kCentre
                              : (format & DT_BOTTOM) != 0 ? Align::kFar
                                                          : Align::kNear};
    return font;
}

bool BoxButtonsFollowLang() {
    return false;
}

// Gives the client area in device pixels, row by row from the top, so pixel (x, y) is at y * width
// + x. The result is empty if the area is empty or the bitmap cannot be made.
std::vector<Colour> Grab(ControlRef ref) {
    HWND hwnd = HandleOf(ref);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = client.right;
    const int height = client.bottom;
    std::vector<Colour> pixels;
    if (width <= 0 || height <= 0) {
        return pixels;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (bitmap == nullptr) {
        DeleteDC(dc);
        return pixels;
    }
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // The control paints itself into the bitmap, as it paints on the screen.
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    // GDI may batch its drawing, so it is flushed before the bitmap's memory is read directly.
    GdiFlush();
    const auto* bgra = static_cast<const std::uint8_t*>(bits);
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int i = 0; i < width * height; ++i) {
        // Each pixel is four bytes: blue, green, red and one unused. Pixel 2 starts at byte 8, so
        // its red is byte 10.
        pixels.push_back(
            Rgb(bgra[(i * 4) + 2], bgra[(i * 4) + 1], bgra[static_cast<std::ptrdiff_t>(i) * 4]));
    }
    // A bitmap still selected into a device context cannot be deleted, so the previous one goes
    // back first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

}  // namespace testing

}  // namespace tk

// The window's shape on Win32: the system's own round-rectangle region, which the window owns
// once it is set.
#include "toolkit/window_shape.h"
#include "toolkit/win32/backend.h"

namespace tk::detail {

bool WindowOuterSize(NativeHandle window, int* width, int* height) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    RECT rect{};
    if (EntryForHandle(hwnd) == nullptr || !GetWindowRect(hwnd, &rect)) {
        return false;
    }
    *width = static_cast<int>(rect.right - rect.left);
    *height = static_cast<int>(rect.bottom - rect.top);
    return true;
}

void ApplyRoundedShape(NativeHandle window, const RoundedRect& shape) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    HRGN region =
        CreateRoundRectRgn(0, 0, shape.right, shape.bottom, shape.cornerWidth, shape.cornerHeight);
    if (region != nullptr && SetWindowRgn(hwnd, region, TRUE) == 0) {
        DeleteObject(region);  // only a region the window took is the window's to delete
    }
}

}  // namespace tk::detail

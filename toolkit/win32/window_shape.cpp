// The window's shape on Win32: the system's own round-rectangle region at the window's density,
// which the window owns once it is set.
#include "toolkit/win32/backend.h"

namespace tk::detail {

bool WindowOuterSize(NativeHandle window, int* width, int* height) {
    auto* hwnd = FromInteger<HWND>(window);
    const WindowEntry* entry = EntryForHandle(hwnd);
    RECT rect{};
    if (entry == nullptr || GetWindowRect(hwnd, &rect) == FALSE) {
        return false;
    }
    *width = ToLogical(static_cast<int>(rect.right - rect.left), entry->dpi);
    *height = ToLogical(static_cast<int>(rect.bottom - rect.top), entry->dpi);
    return true;
}

void ApplyRoundedShape(NativeHandle window, const RoundedRect& shape) {
    WindowEntry* entry = EntryForHandle(FromInteger<HWND>(window));
    if (entry == nullptr) {
        return;
    }
    entry->shape = shape;
    CutShape(*entry);
}

void CutShape(const WindowEntry& window) {
    if (!window.shape) {
        return;
    }
    // The region stops one pixel short of right and bottom, so its last column is right - 1: that
    // edge scales as the window's own edges do, and the arcs are cut afresh at the device size
    // rather than enlarged, so they stay smooth.
    const RoundedRect& shape = *window.shape;
    const UINT dpi = window.dpi;
    HRGN region = CreateRoundRectRgn(
        0, 0, ToDevice(shape.right - 1, dpi) + 1, ToDevice(shape.bottom - 1, dpi) + 1,
        ToDevice(shape.cornerWidth, dpi), ToDevice(shape.cornerHeight, dpi));
    if (region != nullptr && SetWindowRgn(window.hwnd, region, TRUE) == 0) {
        DeleteObject(region);  // only a region the window took is the window's to delete
    }
}

}  // namespace tk::detail

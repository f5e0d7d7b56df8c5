// A window taken to a new display density on Win32: its fonts made anew at that density, its
// controls laid out again at their logical places and sizes, and its shape cut anew.
#include "toolkit/win32/backend.h"

namespace tk::detail {

HFONT CreateScaledFont(const LOGFONTW& logical, UINT dpi) {
    LOGFONTW scaled = logical;
    scaled.lfHeight = ToDevice(logical.lfHeight, dpi);
    scaled.lfWidth = ToDevice(logical.lfWidth, dpi);
    return CreateFontIndirectW(&scaled);
}

void AdoptDpi(WindowEntry& window, UINT dpi) {
    const UINT old = window.dpi;
    if (dpi == 0 || dpi == old) {
        return;
    }
    window.dpi = dpi;
    for (WindowFont& font : window.fonts) {
        HFONT made = CreateScaledFont(font.logical, dpi);
        if (made == nullptr) {
            continue;  // the old size is better than no text
        }
        for (const auto& control : window.controls) {
            if (control->font == font.handle) {
                control->font = made;
                if (control->kind == ControlKind::kButton && control->hwnd != nullptr) {
                    SendMessageW(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
                }
            }
        }
        DeleteObject(font.handle);
        font.handle = made;
    }
    for (const auto& control : window.controls) {
        if (control->hwnd == nullptr) {
            continue;
        }
        // Each number converts on its own, as the properties do: a logical size stays that size.
        const RECT rect = PlaceOf(control->hwnd, false);
        auto rescale = [&](LONG device) { return ToDevice(ToLogical(device, old), dpi); };
        SetWindowPos(control->hwnd, nullptr, rescale(rect.left), rescale(rect.top),
                     rescale(rect.right - rect.left), rescale(rect.bottom - rect.top),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    if (window.shape) {
        CutShape(window);
    }
    RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace tk::detail

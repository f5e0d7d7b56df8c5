// How windows and labels paint on Win32: the toolkit's colours as GDI takes them, a label's text
// and colour as it is given them, a window's background, and a label's background and text.
#include <string>
#include <utility>

#include "toolkit/label_text.h"
#include "toolkit/win32/backend.h"

namespace tk::detail {

COLORREF ToColorRef(Colour colour) {
    if (colour == kButtonFace) {
        return GetSysColor(COLOR_BTNFACE);
    }
    // The toolkit packs colours as COLORREF does: red in the low byte.
    return static_cast<COLORREF>(colour) & 0x00FFFFFFu;
}

// A label that is not showing (it or its window hidden, as while the window is built) asks for
// nothing: showing it paints it whole, and that paint clears the flag.
void RepaintLabel(ControlEntry& label) {
    if (!label.repaintPending) {
        label.repaintPending = true;
        if (HasShownStyle(label.hwnd) && HasShownStyle(GetParent(label.hwnd))) {
            InvalidateRect(label.hwnd, nullptr, FALSE);
        }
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
        GetTextExtentPoint32W(dc, text.c_str(), length, &extent) != FALSE && extent.cx > width) {
        TEXTMETRICW metrics{};
        LOGFONTW font{};
        if (GetTextMetricsW(dc, &metrics) != FALSE &&
            GetObjectW(label.font, sizeof font, &font) != 0) {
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

bool SetLabelText(ControlRef label, std::string_view text) {
    ControlEntry* control = nullptr;
    HandleOf(label, &control);
    std::wstring shown = Widen(text);
    const bool changed = shown != control->look.text;
    control->look.text = std::move(shown);
    RepaintLabel(*control);
    return changed;
}

void SetLabelColour(ControlRef label, Colour colour) {
    ControlEntry* control = nullptr;
    HandleOf(label, &control);
    control->look.backColour = colour;
    RepaintLabel(*control);
}

void PaintWindow(HWND hwnd, const WindowEntry& window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    HBRUSH brush = CreateSolidBrush(ToColorRef(window.backColour));
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &paint);
}

void PaintLabelNow(HWND hwnd, ControlEntry& label) {
    // Cleared first: the paint shows every write made before it.
    label.repaintPending = false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    PaintLabel(dc, label, client);
    EndPaint(hwnd, &paint);
}

}  // namespace tk::detail

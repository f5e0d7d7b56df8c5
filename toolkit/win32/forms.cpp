// Forms become windows: the window and its controls made from their form, the handlers bound by
// name, controls found by name, and copies of a control.
#include <algorithm>

#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace {

// The form's font fields are LOGFONT's own, one to one; the height is in logical pixels.
LOGFONTW ToLogFont(const FontSpec& font) {
    LOGFONTW logical{};
    logical.lfHeight = font.height;
    logical.lfWeight = font.weight;
    logical.lfItalic = font.italic ? TRUE : FALSE;
    logical.lfUnderline = font.underline ? TRUE : FALSE;
    logical.lfStrikeOut = font.strikeOut ? TRUE : FALSE;
    logical.lfCharSet = static_cast<BYTE>(font.charset);
    logical.lfOutPrecision = static_cast<BYTE>(font.outPrecision);
    logical.lfClipPrecision = static_cast<BYTE>(font.clipPrecision);
    logical.lfQuality = static_cast<BYTE>(font.quality);
    logical.lfPitchAndFamily = static_cast<BYTE>(font.pitchAndFamily);
    const std::wstring face = Widen(font.face);
    face.copy(logical.lfFaceName, LF_FACESIZE - 1);
    return logical;
}

// The font made at the window's density and kept with the window; nullptr if it cannot be made.
HFONT AddFont(WindowEntry& window, const LOGFONTW& logical) {
    HFONT handle = CreateScaledFont(logical, window.dpi);
    if (handle != nullptr) {
        window.fonts.push_back(WindowFont{.logical = logical, .handle = handle});
    }
    return handle;
}

UINT ToDrawTextFormat(Align horizontal, Align vertical) {
    UINT format = 0;
    switch (horizontal) {
        case Align::kNear:
            format |= DT_LEFT;
            break;
        case Align::kCentre:
            format |= DT_CENTER;
            break;
        case Align::kFar:
            format |= DT_RIGHT;
            break;
    }
    switch (vertical) {
        case Align::kNear:
            format |= DT_TOP;
            break;
        case Align::kCentre:
            format |= DT_VCENTER;
            break;
        case Align::kFar:
            format |= DT_BOTTOM;
            break;
    }
    return format;
}

}  // namespace

void LoadWindow(ControlRef& window, const WindowForm& form,
                std::span<const HandlerEntry> handlers) {
    Toolkit& kit = Kit();
    if (!kit.started) {
        FatalError("the window cannot be loaded: the toolkit is not started");
    }
    auto owned = std::make_unique<WindowEntry>();
    WindowEntry& entry = *owned;
    entry.id = kit.nextWindowId++;
    entry.handlers = BindAll(form.name, form.bindings, handlers);
    entry.dragAnywhere = form.dragAnywhere;
    entry.backColour = form.backColour;
    std::vector<EventHandlers> controlHandlers;
    for (const ControlForm& control : form.controls) {
        controlHandlers.push_back(BindAll(control.name, control.bindings, handlers));
    }
    kit.windows.push_back(std::move(owned));
    if (CreateMainWindow(entry, form) == nullptr) {
        FatalError("the window cannot be loaded: " + std::string(form.name));
    }
    // The system's font, for the controls whose form names none, made once for the window.
    HFONT defaultFont = nullptr;
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        const ControlForm& control = form.controls[i];
        auto made = std::make_unique<ControlEntry>();
        made->kind = control.kind;
        made->name = std::string(control.name);
        made->handlers = controlHandlers[i];
        made->look.textColour = control.textColour;
        made->look.backColour = control.backColour;
        made->look.format = ToDrawTextFormat(control.horizontal, control.vertical);
        made->look.wordWrap = control.wordWrap;
        made->look.text = Widen(control.text);
        if (control.font) {
            made->font = AddFont(entry, ToLogFont(*control.font));
        }
        if (made->font == nullptr) {
            if (defaultFont == nullptr) {
                defaultFont = AddFont(entry, kit.defaultFont);
            }
            made->font = defaultFont;
        }
        ControlEntry& placed = *made;
        entry.controls.push_back(std::move(made));
        const UINT dpi = entry.dpi;
        if (CreateControlWindow(entry, placed, ToDevice(control.left, dpi),
                                ToDevice(control.top, dpi),
                                ToDevice(std::max(control.width, 0), dpi),
                                ToDevice(std::max(control.height, 0), dpi), control.visible,
                                placed.look.text) == nullptr) {
            FatalError("the window cannot be loaded: control " + std::string(control.name));
        }
        // The form lists the top of the stacking order first, and the system puts a new child
        // window beneath its siblings: each control lands beneath the last.
    }
    const ControlRef ref{entry.id, 0};
    window = ref;
    if (entry.handlers.created != nullptr) {
        entry.handlers.created();
    }
    // The creation handler may have closed the window.
    if (WindowEntry* loaded = FindWindowEntry(ref.window)) {
        ShowWindow(loaded->hwnd, SW_SHOW);
        UpdateWindow(loaded->hwnd);
        FocusWindow(ref);
        // Once the loop runs, after this first frame: posted messages come before any paint.
        PostMessageW(loaded->hwnd, kPublishNames, 0, 0);
    }
}

bool CopyControl(ControlRef templateRef, ControlRef& copy) {
    ControlEntry* source = nullptr;
    HWND sourceHwnd = HandleOf(templateRef, &source);
    if (source == nullptr) {
        Fail("a window cannot be copied as a control", templateRef);
    }
    WindowEntry& window = WindowOf(templateRef);
    auto made = std::make_unique<ControlEntry>();
    made->kind = source->kind;
    made->handlers = source->handlers;
    made->look = source->look;
    made->font = source->font;
    const std::wstring text =
        source->kind == ControlKind::kButton ? WindowText(sourceHwnd) : std::wstring();
    const RECT rect = PlaceOf(sourceHwnd, false);
    ControlEntry& placed = *made;
    window.controls.push_back(std::move(made));
    if (CreateControlWindow(window, placed, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, false, text) == nullptr) {
        window.controls.pop_back();
        return false;
    }
    // Directly beneath the template: the copy follows it in the stacking order.
    SetWindowPos(placed.hwnd, sourceHwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    copy = ControlRef{templateRef.window, static_cast<std::int32_t>(window.controls.size())};
    return true;
}

}  // namespace tk

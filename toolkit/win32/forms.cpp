// Forms become windows: the window and its controls made from their form, the handlers bound by
// name, controls found by name, and copies of a control.
#include <algorithm>

#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace {

// The form's font fields are CreateFontW's own, one to one.
HFONT CreateFormFont(const FontSpec& font) {
    const std::wstring face = Widen(font.face);
    return CreateFontW(font.height, 0, 0, 0, font.weight, font.italic ? TRUE : FALSE,
                       font.underline ? TRUE : FALSE, font.strikeOut ? TRUE : FALSE,
                       static_cast<DWORD>(font.charset), static_cast<DWORD>(font.outPrecision),
                       static_cast<DWORD>(font.clipPrecision), static_cast<DWORD>(font.quality),
                       static_cast<DWORD>(font.pitchAndFamily), face.c_str());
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
        made->font = kit.defaultFont;
        if (control.font) {
            if (HFONT font = CreateFormFont(*control.font)) {
                entry.fonts.push_back(font);
                made->font = font;
            }
        }
        ControlEntry& placed = *made;
        entry.controls.push_back(std::move(made));
        if (CreateControlWindow(entry, placed, control.left, control.top,
                                std::max(control.width, 0), std::max(control.height, 0),
                                control.visible, placed.look.text) == nullptr) {
            FatalError("the window cannot be loaded: control " + std::string(control.name));
        }
        // The form lists the top of the stacking order first, so each goes beneath the last.
        SetWindowPos(placed.hwnd, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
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

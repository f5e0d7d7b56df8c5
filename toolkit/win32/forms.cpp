// Forms become windows: the window classes registered, the window and its controls made from
// their form (the core's forms.cpp binds the handlers and runs the steps around it), and copies of
// a control.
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

bool detail::ToolkitStarted() {
    return Kit().started;
}

ControlRef detail::CreateFormWindow(const WindowForm& form, int left, int top,
                                    const EventHandlers& handlers,
                                    std::span<const EventHandlers> controls) {
    Toolkit& kit = Kit();
    auto owned = std::make_unique<WindowEntry>();
    WindowEntry& entry = *owned;
    entry.id = kit.nextWindowId++;
    entry.handlers = handlers;
    entry.dragAnywhere = form.dragAnywhere;
    entry.backColour = form.backColour;
    kit.windows.push_back(std::move(owned));
    if (CreateMainWindow(entry, form, left, top) == nullptr) {
        FatalError("the window cannot be loaded: " + std::string(form.name));
    }
    // The system's font, for the controls whose form names none, made once for the window.
    HFONT defaultFont = nullptr;
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        const ControlForm& control = form.controls[i];
        auto made = std::make_unique<ControlEntry>();
        made->kind = control.kind;
        made->name = std::string(control.name);
        made->handlers = controls[i];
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
    return ControlRef{entry.id, 0};
}

void detail::ShowLoadedWindow(ControlRef window) {
    HWND hwnd = HandleOf(window);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
}

// Once the loop runs, after this first frame: posted messages come before any paint.
void detail::WindowLoaded(ControlRef window) {
    PostMessageW(HandleOf(window), kPublishNames, 0, 0);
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

namespace tk::detail {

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
    if (GetClassInfoExW(nullptr, L"BUTTON", &button) == FALSE) {
        return false;
    }
    SystemButtonProc() = button.lpfnWndProc;
    return RegisterClassExW(&window) != 0 && RegisterClassExW(&label) != 0;
}

HWND CreateMainWindow(WindowEntry& entry, const WindowForm& form, int left, int top) {
    DWORD style = WS_CLIPCHILDREN | (form.borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW);
    DWORD exStyle = 0;
    if (form.alwaysOnTop) {
        exStyle |= WS_EX_TOPMOST;
    }
    // A borderless window is kept on the taskbar only when asked for explicitly.
    exStyle |= form.showInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    const int width = std::max(form.width, 0);
    const int height = std::max(form.height, 0);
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

}  // namespace tk::detail

// The Win32 backend's life cycle: the registry, start-up, loading a window from its form, the
// message loop, the exit routines and fatal errors.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "toolkit/win32/backend.h"

namespace tk {
namespace detail {

Toolkit& Kit() {
    static Toolkit* kit = new Toolkit;
    return *kit;
}

bool IsGuiThread() {
    return Kit().started && GetCurrentThreadId() == Kit().guiThread;
}

std::wstring Widen(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

WindowEntry* FindWindowEntry(int id) {
    for (const auto& entry : Kit().windows) {
        if (entry->id == id && entry->hwnd != nullptr) {
            return entry.get();
        }
    }
    return nullptr;
}

WindowEntry& WindowOf(ControlRef ref) {
    WindowEntry* entry = FindWindowEntry(ref.window);
    if (entry == nullptr) {
        Fail("reference to a window that does not exist", ref);
    }
    return *entry;
}

HWND HandleOf(ControlRef ref, ControlEntry** control) {
    WindowEntry& window = WindowOf(ref);
    if (ref.control == 0) {
        return window.hwnd;
    }
    if (ref.control < 0 || ref.control > static_cast<int>(window.controls.size()) ||
        window.controls[ref.control - 1]->hwnd == nullptr) {
        Fail("reference to a control that does not exist", ref);
    }
    ControlEntry& entry = *window.controls[ref.control - 1];
    if (control != nullptr) {
        *control = &entry;
    }
    return entry.hwnd;
}

WindowEntry* EntryForHandle(HWND hwnd) {
    for (const auto& entry : Kit().windows) {
        if (entry->hwnd == hwnd && hwnd != nullptr) {
            return entry.get();
        }
    }
    return nullptr;
}

ControlEntry* ControlForHandle(HWND hwnd) {
    for (const auto& window : Kit().windows) {
        for (const auto& control : window->controls) {
            if (control->hwnd == hwnd && hwnd != nullptr) {
                return control.get();
            }
        }
    }
    return nullptr;
}

ControlRef RefForHandle(HWND hwnd) {
    for (const auto& window : Kit().windows) {
        if (window->hwnd == nullptr || hwnd == nullptr) {
            continue;
        }
        if (window->hwnd == hwnd) {
            return ControlRef{window->id, 0};
        }
        for (std::size_t i = 0; i < window->controls.size(); ++i) {
            if (window->controls[i]->hwnd == hwnd) {
                return ControlRef{window->id, static_cast<std::int32_t>(i + 1)};
            }
        }
    }
    return ControlRef{};
}

}  // namespace detail

using namespace detail;

namespace {

bool AnyWindowLeft() {
    return std::any_of(Kit().windows.begin(), Kit().windows.end(),
                       [](const auto& entry) { return entry->hwnd != nullptr; });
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

// The window an error box belongs to: the program's first window still open, if any.
HWND GameWindow() {
    for (const auto& entry : Kit().windows) {
        if (entry->hwnd != nullptr && IsWindow(entry->hwnd)) {
            return entry->hwnd;
        }
    }
    return nullptr;
}

}  // namespace

// Ends the toolkit after the message loop: the windows that are left, then the dispatcher. A fade
// step still running finds the dispatcher gone and its change is dropped.
void detail::ReleaseToolkit() {
    Toolkit& kit = Kit();
    if (!kit.started) {
        return;
    }
    std::vector<HWND> windows;
    for (const auto& entry : kit.windows) {
        if (entry->hwnd != nullptr) {
            windows.push_back(entry->hwnd);
        }
    }
    for (HWND hwnd : windows) {
        DestroyWindow(hwnd);
    }
    ReleaseAccessibility();
    HWND dispatcher = kit.dispatcher;
    kit.dispatcher = nullptr;
    DestroyWindow(dispatcher);
}

// ---- Start-up and the ways out ----

void InitToolkit() {
    Toolkit& kit = Kit();
    if (kit.started) {
        return;
    }
    kit.instance = GetModuleHandleW(nullptr);
    // Under Windows there is always a desktop; under Wine there is none without a display.
    if (GetSystemMetrics(SM_CXSCREEN) <= 0) {
        PrintError("cannot start: no desktop to show the window on");
        std::_Exit(-1);
    }
    kit.dispatcher = RegisterClasses(kit.instance) ? CreateDispatcher(kit.instance) : nullptr;
    if (kit.dispatcher == nullptr) {
        char message[96];
        std::snprintf(message, sizeof message,
                      "cannot start: the window classes failed (error %lu)", GetLastError());
        PrintError(message);
        std::_Exit(-1);
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        kit.defaultFont = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    if (kit.defaultFont == nullptr) {
        kit.defaultFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    kit.guiThread = GetCurrentThreadId();
    kit.started = true;
}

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

ControlRef FindControl(ControlRef window, std::string_view name) {
    WindowEntry& entry = WindowOf(window);
    for (std::size_t i = 0; i < entry.controls.size(); ++i) {
        if (entry.controls[i]->name == name && entry.controls[i]->hwnd != nullptr) {
            return ControlRef{window.window, static_cast<std::int32_t>(i + 1)};
        }
    }
    FatalError("no control named " + std::string(name));
}

void RunMessageLoop() {
    // Ends when the last window is gone; no quit message is posted for it, so none is left over
    // to end a later message box's own loop.
    MSG message;
    while (AnyWindowLeft() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ExitProgram(int code) {
    RunExitRoutines();
    std::fflush(stdout);
    std::fflush(stderr);
    // Windows are not torn down from inside their own handlers; the process's end frees them,
    // and the other threads (a fade step, say) end with it.
    std::_Exit(code);
}

void FatalError(std::string_view message) {
    Toolkit& kit = Kit();
    DropExitRoutines();
    PrintError("fatal error: " + std::string(message));
    if (!kit.inFatal && IsGuiThread()) {
        kit.inFatal = true;
        const std::wstring text =
            L"A fatal error has occurred and the program will end:\n" + Widen(message);
        MessageBoxW(GameWindow(), text.c_str(), L"Quillomar_2048", MB_OK | MB_ICONERROR);
    }
    std::_Exit(-1);
}

}  // namespace tk

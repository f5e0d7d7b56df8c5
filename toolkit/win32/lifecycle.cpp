// The Win32 backend's life: start-up, the message loop and its end, and what the ways out
// (exits.cpp) ask of the system.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace {

bool AnyWindowLeft() {
    return std::any_of(Kit().windows.begin(), Kit().windows.end(),
                       [](const auto& entry) { return entry->hwnd != nullptr; });
}

}  // namespace

// Ends the toolkit after the message loop: the windows that are left. A fade step still running
// finds its window gone and its change is dropped.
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
}

// ---- Start-up and the ways out ----

void InitToolkit() {
    Toolkit& kit = Kit();
    if (kit.started) {
        return;
    }
    kit.instance = GetModuleHandleW(nullptr);
    std::string why;
    if (!DisplayAvailable(&why)) {
        PrintError("cannot start: " + why);
        std::_Exit(kFatalExitCode);
    }
    if (!RegisterClasses(kit.instance)) {
        char message[96];
        std::snprintf(message, sizeof message,
                      "cannot start: the window classes failed (error %lu)", GetLastError());
        PrintError(message);
        std::_Exit(kFatalExitCode);
    }
    // The system tells its message font at the system's density; each window makes it at its own.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != FALSE) {
        kit.defaultFont = metrics.lfMessageFont;
    } else {
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof kit.defaultFont, &kit.defaultFont);
    }
    const UINT systemDpi = SystemDpi();
    kit.defaultFont.lfHeight = ToLogical(kit.defaultFont.lfHeight, systemDpi);
    kit.defaultFont.lfWidth = ToLogical(kit.defaultFont.lfWidth, systemDpi);
    kit.guiThread = GetCurrentThreadId();
    kit.started = true;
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

// Set once, as the toolkit starts, before any other thread exists.
bool detail::IsGuiThread() {
    return Kit().started && GetCurrentThreadId() == Kit().guiThread;
}

// Every call has reached the system already, but the system may not have passed the last window
// changes on to the display yet: Wine's X11 driver holds them in its connection's buffer, and a
// process that ends then loses them (the collapse's last steps never reached the screen, in about
// one collapse of thirty on a loaded machine). A question only the display can answer, where the
// pointer is, sends the buffer first; on Windows it is a cheap query.
void detail::FlushPlatformOutput() {
    GdiFlush();
    POINT ignored;
    GetCursorPos(&ignored);
}

}  // namespace tk

// The Win32 backend's registry of windows and controls, and the helpers its files share. Internal
// to toolkit/win32/: it includes windows.h, which nothing above the toolkit sees.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/bindings.h"
#include "toolkit/drag_start.h"
#include "toolkit/exits.h"
#include "toolkit/platform.h"
#include "toolkit/toolkit.h"

namespace tk::detail {

// How a label looks; a copy takes all of it, the font included.
struct LabelLook {
    std::wstring text;
    Colour textColour = Rgb(0, 0, 0);
    Colour backColour = kButtonFace;
    UINT format = DT_LEFT | DT_VCENTER;  // DrawText alignment flags
    bool wordWrap = false;
};

struct ControlEntry {
    HWND hwnd = nullptr;
    ControlKind kind = ControlKind::kLabel;
    std::string name;  // empty for copies
    EventHandlers handlers;
    LabelLook look;
    HFONT font = nullptr;  // owned by the window's font list
    PressState presses;
    // A repaint asked of the system and not painted yet: a further write before the paint is
    // covered by it, so a move's two writes to a tile cost one invalidation.
    bool repaintPending = false;
};

// The dots per inch Windows counts as 100 %: the toolkit's logical pixels are device pixels at
// this density, so forms, handlers and the game count in them on every display.
inline constexpr UINT kLogicalDpi = 96;

// A font of a window: as the form describes it, at the logical density, and the handle made from
// it at the window's density, made anew when that changes.
struct WindowFont {
    LOGFONTW logical{};
    HFONT handle = nullptr;
};

struct WindowEntry {
    int id = 0;
    HWND hwnd = nullptr;
    EventHandlers handlers;
    bool dragAnywhere = false;
    DragStart drag;  // a left press on the window or a label that may become a drag
    Colour backColour = kButtonFace;
    std::vector<std::unique_ptr<ControlEntry>> controls;  // control id n is controls[n - 1]
    std::vector<WindowFont> fonts;                        // deleted with the window
    PressState presses;
    UINT dpi = kLogicalDpi;  // of the display the window is on
    // The rounded shape in logical pixels, once the window has one: made anew at a new density.
    std::optional<RoundedRect> shape;
};

// The system's accessibility annotation service and its interface, by the ids its documentation
// gives. Spelled out here, so the game links no GUID library (MinGW's clashes with oleacc's).
inline constexpr CLSID kAccPropServicesClass = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
inline constexpr IID kAccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};

// A function of a system library, by name: nullptr where the library or the function is missing.
// Through the generic function pointer, which converts to any other without a warning.
template <typename Call>
Call LookUp(HMODULE module, const char* name) {
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Whether the window's own style shows it, its parents aside. Read from the styles this process
// keeps: IsWindowVisible asks Wine's server for the window's ancestors, a round trip a call.
inline bool HasShownStyle(HWND hwnd) {
    return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// A library of the system's own folder: one of the same name beside the game is never loaded.
inline HMODULE LoadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The window classes the backend registers. The test hooks know the program's windows by them too.
inline constexpr wchar_t kWindowClass[] = L"Toolkit.Window";
inline constexpr wchar_t kLabelClass[] = L"Toolkit.Label";

// Private messages, posted to one of the program's windows. kApplyAlpha carries the opacity in
// lParam; posted messages keep their order, so the changes apply in call order. kPublishNames
// goes to a window once it has shown its first frame.
inline constexpr UINT kApplyAlpha = WM_APP + 1;
inline constexpr UINT kPublishNames = WM_APP + 2;

// Everything the backend keeps. Never destroyed: the process may end from any point.
struct Toolkit {
    bool started = false;
    DWORD guiThread = 0;
    HINSTANCE instance = nullptr;
    LOGFONTW defaultFont{};  // the system's message font, at the logical density
    std::vector<std::unique_ptr<WindowEntry>> windows;
    int nextWindowId = 1;
};

Toolkit& Kit();

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);
// The window's or control's own text (a caption, a button's label).
std::wstring WindowText(HWND hwnd);
WindowEntry* FindWindowEntry(int id);
WindowEntry& WindowOf(ControlRef ref);
// The one place where a reference becomes a window handle; kind is set for controls.
HWND HandleOf(ControlRef ref, ControlEntry** control = nullptr);
WindowEntry* EntryForHandle(HWND hwnd);
// The registry's side of a window going away: its fonts, then the entry itself.
void ForgetWindow(HWND hwnd);
// The reference of a window or control of the program; the null reference for other handles.
ControlRef RefForHandle(HWND hwnd);

// The rectangle of a window in screen pixels, or of a control in its window's client pixels
// (properties.cpp).
RECT PlaceOf(HWND hwnd, bool isWindow);

// ---- Display scale: logical and device pixels (screen_geometry.cpp) ----
// The program tells Windows it scales itself on every monitor, so Windows speaks device pixels
// to it. These convert at the boundary: the toolkit's callers see logical pixels throughout.

// Dots per inch of the system (the primary monitor at log-in), of a monitor and of a window;
// where the system cannot tell per monitor or window, the next wider one's.
UINT SystemDpi();
UINT MonitorDpi(HMONITOR monitor);
UINT PrimaryDpi();
UINT WindowDpi(HWND hwnd);
int ToDevice(int logical, UINT dpi);
int ToLogical(int device, UINT dpi);
// A window's density, from the WindowEntry of the window or of the control's parent.
UINT DpiOf(HWND hwnd);

// ---- A new density (dpi_adoption.cpp) ----

// The font at the given density, from its logical description.
HFONT CreateScaledFont(const LOGFONTW& logical, UINT dpi);
// Takes the window to a new density once it has its new outer rectangle: its fonts are made
// anew, its controls keep their logical places and sizes, and its shape is cut anew.
void AdoptDpi(WindowEntry& window, UINT dpi);

// The modifier bits of the keys held now, the toolkit's code of a key message's key, and a key
// released over the window, reported to the core (keys.cpp).
int ModifierBits();
int VirtualKey(WPARAM code);
void KeyReleased(const WindowEntry& window, WPARAM code);

// The window procedures (widgets.cpp), and the system button's own one, beneath ButtonProc.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC& SystemButtonProc();

// Window classes and windows (forms.cpp). The main window is made from its form's logical pixels
// at its display's density, its outer corner at left, top; a control's place and size are in
// device pixels.
bool RegisterClasses(HINSTANCE instance);
HWND CreateMainWindow(WindowEntry& entry, const WindowForm& form, int left, int top);
HWND CreateControlWindow(WindowEntry& window, ControlEntry& control, int left, int top, int width,
                         int height, bool visible, const std::wstring& text);

// Colours in GDI's terms, a window's and a label's paint, and a label's background and text in
// its area (painting.cpp).
COLORREF ToColorRef(Colour colour);
void PaintWindow(HWND hwnd, const WindowEntry& window);
void PaintLabelNow(HWND hwnd, ControlEntry& label);
void PaintLabel(HDC dc, const ControlEntry& label, const RECT& area);
// Has the label repaint in full after a write; one pending repaint serves every write before it.
void RepaintLabel(ControlEntry& label);

// A left press on the window or one of its labels (pressed), at this point of the screen: it
// becomes a drag once the pointer leaves the box the system lets a click wander in, and the
// control holds the mouse until then. The pointer's motion over that control, with the mouse
// keys a message gives, moves the window along and hands it to the system (drag.cpp).
void PressToDrag(HWND pressed, WindowEntry& window, ScreenPoint at);
void DragMotion(WindowEntry& window, WPARAM keys, ScreenPoint at);

// Clips the window to its logical shape at its density (window_shape.cpp).
void CutShape(const WindowEntry& window);

// Hands the names and roles given so far to the system's annotation service. They wait until
// then, since its libraries take longer to load than the rest of the start: this runs once the
// first frame is up, or earlier when a screen reader first asks a window of the program for its
// object (WM_GETOBJECT), before the answer. Names given later go to the service at once.
void PublishAccessibleNames();
void ReleaseAccessibility();
// A control's answer to WM_GETOBJECT: for one that a sibling covers, its accessible object as
// not showing; 0 otherwise, to leave the answer to the system (accessibility.cpp).
LRESULT AnswerIfCovered(HWND hwnd, WPARAM wParam, LPARAM lParam);

// A pointer or handle that Win32 hands over as an integer (a window's data, a message's
// parameter, the toolkit's native handle) as what it is. The platform forces the conversion; this
// is the one place that makes it.
template <typename Pointer, typename Integer>
Pointer FromInteger(Integer value) {
    return reinterpret_cast<Pointer>(value);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace tk::detail

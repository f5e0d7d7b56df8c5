// What a backend supplies: the one list of functions the core calls of a backend, grouped by job,
// each group with the file that holds it in both backends (qt/ and win32/ use the same names).
// The core (toolkit/*.cpp) checks the values and keeps the rules, then calls these; a backend
// only translates them into its platform's calls. A new backend is a folder that fills in this
// list and the operations of toolkit.h named at the end. Internal to the toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/bindings.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_shape.h"

namespace tk::detail {

// ---- Start and end (lifecycle.cpp, display_check.cpp) ----

// Whether the platform has a display to show windows on; false with the reason when it has none.
// The backend's InitToolkit asks it before anything else, and ends the process without one.
bool DisplayAvailable(std::string* why);
// Whether the caller runs on the GUI thread, the thread that started the toolkit.
bool IsGuiThread();
// Ends the toolkit after the message loop: the windows that are left, then the platform's side.
void ReleaseToolkit();
// Sends what the platform still holds for the display, so that the last changes reach the screen
// before the process ends.
void FlushPlatformOutput();

// ---- Forms (forms.cpp) ----
// LoadWindow (the core's forms.cpp) binds the handlers and works out the place, then calls these
// in this order: the window made, its creation handler run, the window shown, FocusWindow, and
// WindowLoaded.

// Whether InitToolkit has run.
bool ToolkitStarted();
// Makes the form's window, hidden, with its outer left and top at left, top (counted from the
// primary screen's corner), and its controls in the form's stacking order, each with the handlers
// bound for it (controls[i] for form.controls[i]). A window that cannot be made is fatal.
ControlRef CreateFormWindow(const WindowForm& form, int left, int top,
                            const EventHandlers& handlers, std::span<const EventHandlers> controls);
// Shows the loaded window and draws its first frame.
void ShowLoadedWindow(ControlRef window);
// The window is shown and has the keyboard: what waits for its first frame starts now.
void WindowLoaded(ControlRef window);

// ---- The registry: references to windows and controls (registry.cpp) ----

// Whether the window is still open.
bool WindowExists(ControlRef window);
// Whether the reference names a label (not a window or a button). A reference to a window or
// control that does not exist is fatal.
bool IsLabel(ControlRef ref);

// How many controls the window has had: ids 1 to this, some of which may be gone. An unknown
// window is fatal.
int ControlSlots(ControlRef window);
// The form name of a control (empty for a copy); none once the control is gone.
std::optional<std::string_view> ControlName(ControlRef control);

// ---- Properties (properties.cpp) ----

// Writes a number property other than a label's colour; one the control does not have is fatal.
void WriteNumber(ControlRef ref, Prop property, std::int32_t value);
// The text of a window (its caption) or of a button.
void SetCaption(ControlRef ref, std::string_view text);

// ---- What a label shows (painting.cpp) ----

// The label's new text or background colour; either way the label repaints in full. SetLabelText
// tells whether the text differs from the one the label had.
bool SetLabelText(ControlRef label, std::string_view text);
void SetLabelColour(ControlRef label, Colour colour);

// ---- Names for screen readers (accessibility.cpp) ----

// The label's whole accessible name, as the core made it from its prefix and its text; a
// listening screen reader is told it changed.
void NameLabel(ControlRef label, std::string_view name);
// The accessible name of a window or a button.
void NameControl(ControlRef ref, std::string_view name);

// ---- Message boxes (message_box.cpp) ----

// Shows a modal box with the flags' buttons and icon over the owner (none: the null reference)
// and returns the answer of the button that closed it; closed any other way (Escape, its close
// button), escapeAnswer, and Escape is then the key of that answer's button.
int ShowBox(std::string_view text, int flags, std::string_view title, ControlRef owner,
            int escapeAnswer);
// Shows the fatal-error box, where a person could see it, and waits until it is closed. Called on
// the GUI thread only, and once.
void ShowFatalBox(std::string_view title, std::string_view text);

// ---- Opacity (opacity.cpp) ----

// Sets the opacity of one of the program's windows now, on the GUI thread; a window that is gone
// is left alone.
void ApplyAlpha(NativeHandle window, int alpha);
// Whether changes queued by QueueAlpha still wait to be applied.
bool AlphaChangesWaiting();
// Hands the change to the GUI thread, behind those queued before it. Once the toolkit has ended
// the change is dropped.
void QueueAlpha(NativeHandle window, int alpha);

// ---- The window's shape (window_shape.cpp) ----

// The window's outer size in pixels; false when the handle names no window of the program.
bool WindowOuterSize(NativeHandle window, int* width, int* height);
// Clips the window to the shape and redraws it.
void ApplyRoundedShape(NativeHandle window, const RoundedRect& shape);

// ---- The operations of toolkit.h that a backend defines as they stand ----
// Where a rule applies to them it is the platform's own, so the core has nothing to add:
//   InitToolkit, RunMessageLoop (lifecycle.cpp); CopyControl (forms.cpp); ReadProperty,
//   ReadText, MoveControl, ScreenWidth, ScreenHeight, WorkArea, WindowHandle, FocusWindow
//   (properties.cpp); SetAccessibleGrid, Announce (accessibility.cpp).

// ---- What a backend reports to the core (the core's controls.cpp) ----
// A backend calls these with its platform's events in the toolkit's terms; the core decides what
// they mean and runs the bound handlers.

enum class MouseButton { kLeft, kRight };
// The buttons pressed on one window or control and not yet released; each keeps its own.
struct PressState {
    bool left = false;
    bool right = false;
};

// A key went up over the window (keys act on release).
void ReportKeyRelease(const EventHandlers& handlers, int key, int modifiers);
// A button went down on the control, at x, y of its client area: the press is kept and its
// handler runs.
void ReportPress(PressState& state, const EventHandlers& handlers, MouseButton button, int x, int y,
                 int modifiers);
// The button went up; over says whether the pointer is over the control that gets the release.
// Whether the release counts: only after a press on this control, and over it. Either way the
// press is over. A backend with something to undo first (a mouse capture) does it between this
// and ReportRelease.
bool ReleaseCounts(PressState& state, MouseButton button, bool over);
// A release that counts, at x, y of the control's client area: its handler runs.
void ReportRelease(const EventHandlers& handlers, MouseButton button, int x, int y, int modifiers);

}  // namespace tk::detail

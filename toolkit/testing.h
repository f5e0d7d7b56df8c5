// Hooks for the test programs and benchmarks, in the toolkit's own terms (virtual-key codes,
// modifier bits, references), so the same tests drive every backend: they work the real toolkit
// the way a player and the display server would, and look at what it shows. They live in a
// library of their own that only tests and benchmarks link; the game holds none of this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk::testing {

// Starts the toolkit as InitToolkit does, with the hooks below in place. Test programs and
// benchmarks call it instead of InitToolkit, before anything else of the toolkit.
void StartToolkit();
// Starts the toolkit with only the labels' paints counted (PaintCount), in a way that costs the
// program's own start nothing, for a benchmark that times that start. Where the other hooks cost
// the start something (Win32: a window hook and a procedure swapped per window, each a round trip
// to the system under Wine), they wait for a later StartToolkit, which adds them.
void StartToolkitForTiming();

// ---- Random numbers ----
void SetTickSource(std::uint32_t (*source)());  // nullptr: back to the platform's clock
void SetSeedCounter(std::uint32_t value);
std::uint32_t SeedCounter();
std::uint32_t GeneratorState();

// ---- Threads ----
// From now on every StartThread fails (true), as on a system with no thread left to give, or
// works again (false). Either way the threads it starts are counted until their routine returns.
void RefuseThreads(bool refuse);
// Blocks until every thread started through StartThread has returned, then processes the events
// they queued for the GUI thread (call it on the GUI thread). A fade-in chain counts as running
// until its last step: each step starts the next before it ends. A test that ended while a chain
// still ran would leave it to change the globals of the next test in the same process (as under
// Wine, where a test program runs all its cases in one process). False, with nothing processed,
// when a thread is still running after the given time: a hang to report, not a wait to extend.
bool WaitForThreads(int limitMs = 30000);

// ---- Message boxes ----
// From now on every box is answered as soon as it is shown, by clicking the button of that
// answer (kAnswerYes, kAnswerNo, kAnswerOk); kCloseBox closes it as its close button would. With
// kUnexpected, the default, a box is a fault: the running test fails with the box's title and
// text, and the box is closed so that the test goes on.
inline constexpr int kUnexpected = -1;
inline constexpr int kCloseBox = -2;
void AnswerMessageBoxes(int answer);
struct ShownMessage {
    std::string text;
    std::string title;
    int flags = 0;  // the buttons and the icon the box showed, as ShowMessage's flags
    ControlRef owner;
    std::vector<std::string> buttons;  // captions, as shown
    bool modal = false;
};
// The boxes shown since the last call, oldest first.
std::vector<ShownMessage> TakeShownMessages();
// Called with a description of every box that nobody said how to answer.
void OnUnexpectedBox(void (*report)(const std::string& description));
// Says that the code about to run ends in a fatal error on the GUI thread, which shows the
// fatal-error box: the next box is answered with OK, as the player would, and described on stderr
// in one line for a death test's pattern to check (the process ends before a test could ask):
//   fatal box "TITLE", OK|Yes/No, error icon|information icon|no icon: TEXT
// with each line break of the text written as " / ".
void ExpectFatalBox();

// ---- Events ----
// Runs the event loop for about the given time (0: until nothing is pending).
void ProcessEvents(int milliseconds = 0);
// Runs the routine on the GUI thread once the event loop has run for the given time.
void RunLater(void (*routine)(), int milliseconds = 0);

// A modifier bit of SendKey only: the key is on the keypad.
inline constexpr int kKeypad = 0x100;
// Sends a key press or release (a virtual-key code, modifier bits) to the control or window as
// the platform would.
void SendKey(ControlRef target, int virtualKey, int modifiers, bool release,
             bool autoRepeat = false);
// A key pressed and released, with the events run, as a player's keystroke.
void TypeKey(ControlRef target, int virtualKey, int modifiers = 0);
// Sends a mouse event (kLeftPressed ... kRightReleased) at x, y in the target's client pixels.
void SendMouse(ControlRef target, Event event, int x, int y);
// Sends the pointer's motion to x, y in the target's client pixels, the left button held down.
void SendLeftDrag(ControlRef target, int x, int y);
// Asks the window to close, as the window manager would.
void RequestClose(ControlRef window);

// ---- What is on screen ----
// The topmost visible control under the point of the window's client area; the window itself
// where no control is.
ControlRef ControlAt(ControlRef window, int x, int y);
bool WindowExists(ControlRef window);
bool HasFocus(ControlRef window);
int WindowAlpha(ControlRef window);  // 0 to 255
// Whether the window's shape keeps the pixel at x, y of its own area.
bool InShape(ControlRef window, int x, int y);
bool IsFrameless(ControlRef window);
bool IsAlwaysOnTop(ControlRef window);
std::string Caption(ControlRef window);
struct FontInfo {
    std::string family;       // as resolved on this machine
    int pixelSize = 0;        // in the toolkit's logical pixels, as the form asked
    int devicePixelSize = 0;  // as drawn on the display
    bool bold = false;
    Colour textColour = 0;
    Align horizontal = Align::kNear;
    Align vertical = Align::kNear;
};
FontInfo LabelFont(ControlRef label);
// The name a screen reader gets for the control, through the platform's accessibility interface.
std::string AccessibleName(ControlRef ref);
// Whether that interface reports the control as showing: neither hidden nor off the screen.
bool AccessibleShowing(ControlRef ref);
// Whether that interface can carry the names the toolkit gives (Wine's cannot).
bool CanNameControls();
// Whether the buttons of a box speak the language LANG names. Qt's translations follow it;
// Windows labels them in the system's display language, which LANG does not choose (Wine follows
// LANG only where the host has that locale installed).
bool BoxButtonsFollowLang();
// The window's or control's width in the display's own pixels.
int DeviceWidth(ControlRef ref);
// Tells the window that its display now has the given dots per inch, as Windows does when a
// window moves onto a monitor of another scale, with the rectangle the system suggests. False
// where the backend's GUI library scales by itself (Qt), and nothing happens.
bool ChangeDisplayDensity(ControlRef window, int dotsPerInch);
// The control as it paints itself now: width x height colours, row by row.
std::vector<Colour> Grab(ControlRef ref);
// How often the label has painted itself since the toolkit started.
int PaintCount(ControlRef label);

// ---- Watching changes as they land ----
// Called on the GUI thread for every opacity change another thread made, as it is applied. (A
// change made on the GUI thread itself applies at once: WindowAlpha shows it.)
void SetAlphaObserver(void (*observer)(NativeHandle window, int alpha));
// Called for every change of the window's place or size, as it happens; nullptr stops.
void WatchGeometry(ControlRef window, void (*observer)(int left, int top, int width, int height));

}  // namespace tk::testing

// Hooks for the test programs: they drive the real toolkit (on Qt's offscreen platform or a real
// X server) and look at what it shows, without including Qt themselves. The game never calls them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk::testing {

// ---- Random numbers ----
void SetTickSource(std::uint32_t (*source)());  // nullptr: back to the real clock
void SetSeedCounter(std::uint32_t value);
std::uint32_t SeedCounter();
std::uint32_t GeneratorState();

// ---- Message boxes ----
// From now on every box is answered as soon as it is shown, by clicking the button of that
// answer (kAnswerYes, kAnswerNo, ...); kCloseBox closes it from the title bar; kLeaveOpen stops.
inline constexpr int kLeaveOpen = -1;
inline constexpr int kCloseBox = -2;
void AnswerMessageBoxes(int answer);
struct ShownMessage {
    std::string text;
    std::string title;
    int flags = 0;
    ControlRef owner;
    std::vector<std::string> buttons;  // captions, as shown
    bool informationIcon = false;
    bool modal = false;
};
// The boxes shown since the last call, oldest first.
std::vector<ShownMessage> TakeShownMessages();

// ---- Events ----
// Runs the event loop for about the given time (0: until nothing is pending).
void ProcessEvents(int milliseconds = 0);
// Runs the routine on the GUI thread once the event loop has run for the given time.
void RunLater(void (*routine)(), int milliseconds = 0);

// Qt's own key and modifier values, so tests can send what a keyboard would.
namespace qtkey {
inline constexpr int kEscape = 0x01000000, kTab = 0x01000001, kReturn = 0x01000004;
inline constexpr int kLeft = 0x01000012, kUp = 0x01000013, kRight = 0x01000014, kDown = 0x01000015;
inline constexpr int kSpace = 0x20, kDigit0 = 0x30, kA = 0x41, kD = 0x44, kS = 0x53, kW = 0x57;
inline constexpr int kShift = 0x02000000, kControl = 0x04000000, kAlt = 0x08000000,
                     kKeypad = 0x20000000;
}  // namespace qtkey
// Sends a key press or release to the control (or window) as the platform would.
void SendKey(ControlRef target, int qtKey, int qtModifiers, bool release, bool autoRepeat = false);
// A key pressed and released, with the events run, as a player's keystroke.
void TypeKey(ControlRef target, int qtKey, int qtModifiers = 0);
// Sends a mouse event (kLeftPressed ... kRightReleased) at x, y in the target's client pixels.
void SendMouse(ControlRef target, Event event, int x, int y);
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
    std::string family;  // as resolved on this machine
    int pixelSize = 0;
    bool bold = false;
    Colour textColour = 0;
    Align horizontal = Align::kNear;
    Align vertical = Align::kNear;
};
FontInfo LabelFont(ControlRef label);
// The name a screen reader gets for the control, through Qt's accessibility interface.
std::string AccessibleName(ControlRef ref);
// The control as it paints itself now: width x height colours, row by row.
std::vector<Colour> Grab(ControlRef ref);
// How often the label has painted itself since it was made.
int PaintCount(ControlRef label);
// Called on the GUI thread for every opacity change as it is applied.
void SetAlphaObserver(void (*observer)(NativeHandle window, int alpha));

}  // namespace tk::testing

// The window toolkit: windows and controls named by reference, their properties, message boxes,
// threads, timing, colours, random numbers, exit routines and fatal errors.
//
// This header is plain C++ on purpose. A backend lives behind it (toolkit/qt/ on Linux,
// toolkit/win32/ on Windows), so the layers above build without either and another backend is a
// new source folder, not a rewrite. The two backends mirror each other: a job has a file of the
// same name in each, and platform.h lists what each supplies. Each section below names the files
// that implement it: the core's, in toolkit/, which check the values and keep the rules, and the
// backends' (qt/ and win32/ alike), which only apply them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tk {

// A window (control 0) or one of its controls. Both ids 0 is the null reference.
struct ControlRef {
    std::int32_t window = 0;
    std::int32_t control = 0;

    bool IsNull() const { return window == 0 && control == 0; }
    friend bool operator==(const ControlRef&, const ControlRef&) = default;
};

// Property numbers taken by ReadProperty and WriteProperty.
enum class Prop : int {
    kLeft = 0,  // screen pixels for a window, client pixels for a control
    kTop = 1,
    kWidth = 2,  // outer size
    kHeight = 3,
    kVisible = 5,  // 0 or 1
    kText = 8,
    kBackColour = 17,
};

// Virtual-key codes, as key events carry them: the same numbers on every platform. Letters and
// digits are their upper-case ASCII codes, and keypad digits arrive as digits.
namespace vk {
inline constexpr int kBackspace = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kAlt = 0x12;
inline constexpr int kPause = 0x13;
inline constexpr int kCapsLock = 0x14;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kDigit0 = 0x30;  // kDigit0 + n for the digit n
inline constexpr int kA = 0x41;       // kA + n for the n-th letter after A
inline constexpr int kD = 0x44;
inline constexpr int kS = 0x53;
inline constexpr int kW = 0x57;
inline constexpr int kX = 0x58;
inline constexpr int kF1 = 0x70;  // kF1 + n - 1 for Fn, up to F24
}  // namespace vk

// Red in bits 0-7, green in 8-15, blue in 16-23.
using Colour = std::int32_t;
// Stands for the platform's button-face colour.
inline constexpr Colour kButtonFace = static_cast<Colour>(0xFF000000u);

constexpr Colour Rgb(int red, int green, int blue) {
    return static_cast<Colour>((static_cast<unsigned>(red) & 0xFFu) |
                               ((static_cast<unsigned>(green) & 0xFFu) << 8) |
                               ((static_cast<unsigned>(blue) & 0xFFu) << 16));
}

// ---- Forms: a window and its controls described as data ----
// (bindings.cpp, forms.cpp, controls.cpp; the backends' forms.cpp; the windows and controls
// made from them in widgets.cpp, painted in painting.cpp, and dragged anywhere in drag.cpp)
//
// The defaults below are the platform's own, and a form names only the settings that differ from
// them. The font's precision and quality fields pick fonts on Windows only; elsewhere they are
// recorded and left alone.

enum class ControlKind { kLabel, kButton };
enum class Align { kNear, kCentre, kFar };  // left/top, centre, right/bottom

// The numbers of FontSpec's fields, by the meaning Windows gives them.
namespace font {
inline constexpr int kNormal = 400;  // weights
inline constexpr int kBold = 700;
inline constexpr int kDefaultCharset = 1;  // character sets
inline constexpr int kChineseSimplified = 134;
inline constexpr int kChineseTraditional = 136;
inline constexpr int kStrokePrecision = 3;      // outPrecision: match stroke fonts too
inline constexpr int kClipStrokePrecision = 2;  // clipPrecision
inline constexpr int kDraftQuality = 1;         // quality
// pitchAndFamily: the pitch in the low bits, the family in the high nibble.
inline constexpr int kVariablePitch = 0x02;
inline constexpr int kFamilyMask = 0xF0;
inline constexpr int kFamilyRoman = 0x10;   // serif
inline constexpr int kFamilySwiss = 0x20;   // sans serif
inline constexpr int kFamilyModern = 0x30;  // fixed pitch
inline constexpr int kFamilyScript = 0x40;
inline constexpr int kFamilyDecorative = 0x50;
}  // namespace font

// A font as the form describes it. The face is asked for first; where the platform lacks it, the
// family bits of pitchAndFamily pick a stand-in of the same kind.
struct FontSpec {
    std::string_view face;
    int height = 0;  // negative: character height in pixels; positive: cell height
    int weight = font::kNormal;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = font::kDefaultCharset;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
};

enum class Event {
    kCreated,      // the window: fired inside LoadWindow, before it returns
    kKeyReleased,  // the window: virtual-key code and modifier bits
    kLeftPressed,  // mouse events: x, y in the source's client pixels and modifier bits
    kLeftReleased,
    kRightPressed,
    kRightReleased,
    kClicked,  // buttons
};

// An event of a window or control, bound by name to a handler that LoadWindow looks up.
struct Binding {
    Event event;
    std::string_view handler;
};

struct ControlForm {
    std::string_view name;
    ControlKind kind = ControlKind::kLabel;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    std::string_view text;
    Colour textColour = Rgb(0, 0, 0);
    Colour backColour = kButtonFace;
    std::optional<FontSpec> font;  // none: the platform's default GUI font
    Align horizontal = Align::kNear;
    Align vertical = Align::kCentre;
    bool wordWrap = false;
    std::span<const Binding> bindings;
};

struct WindowForm {
    std::string_view name;
    std::string_view caption;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool startCentred = false;  // overrides left and top
    bool borderless = false;
    bool alwaysOnTop = false;
    bool showInTaskbar = true;
    bool dragAnywhere = false;  // a left press on the window or a label moves the window
    Colour backColour = kButtonFace;
    std::span<const Binding> bindings;
    std::span<const ControlForm> controls;  // listed top of the stacking order first
};

// Modifier bits of key and mouse events.
inline constexpr int kModCtrl = 1;
inline constexpr int kModShift = 2;
inline constexpr int kModAlt = 4;

using PlainHandler = void (*)();
using KeyHandler = void (*)(int key, int modifiers);
using MouseHandler = void (*)(int x, int y, int modifiers);
using Handler = std::variant<PlainHandler, KeyHandler, MouseHandler>;

struct HandlerEntry {
    std::string_view name;
    Handler function;
};

// ---- Start-up, the message loop and the ways out ----
// (exits.cpp, bindings.cpp, forms.cpp; the backends' lifecycle.cpp, display_check.cpp, forms.cpp)

// Runs the program's entry routine once and ends the toolkit after it; main() returns its result.
// The process's command line is not handed to the GUI library.
int RunProgram(int (*programMain)());

// The program's own names, as the toolkit shows them for it: the title of the fatal-error box, and
// the command name that starts each error line on stderr and that the platform knows the process
// by. The program sets them before InitToolkit; until then both are empty.
struct ProgramNames {
    std::string_view title;
    std::string_view command;
};
void SetProgramNames(const ProgramNames& names);

// Prepares the GUI. With no display to open, says so on stderr and ends the process with -1.
void InitToolkit();

// Appends a routine to the exit list unless it is already there. The list runs once, in order,
// when the message loop ends or ExitProgram is called.
void AddExitRoutine(void (*routine)());

// Creates the window and its controls from the form, stores the window's reference in the
// variable, then fires the creation event (so its handler can use the variable) and shows the
// window. A form whose handlers cannot be bound is fatal.
void LoadWindow(ControlRef& window, const WindowForm& form, std::span<const HandlerEntry> handlers);

// Looks a control of a loaded window up by its form name; an unknown name is fatal.
ControlRef FindControl(ControlRef window, std::string_view name);

// Delivers events until no window of the program is left.
void RunMessageLoop();

// Runs the exit routines, waits for the threads StartThread started and ends the process with
// the code.
[[noreturn]] void ExitProgram(int code);

// An error the program cannot recover from: an error box where a display exists, the exit list
// emptied (so no exit routine runs), exit code -1.
[[noreturn]] void FatalError(std::string_view message);

// ---- Windows and controls ----
// (controls.cpp; the backends' properties.cpp, forms.cpp and painting.cpp; the accessible names
// in controls.cpp and the backends' accessibility.cpp)

std::int32_t ReadProperty(ControlRef ref, Prop property);
void WriteProperty(ControlRef ref, Prop property, std::int32_t value);
void WriteProperty(ControlRef ref, Prop property, std::string_view text);
std::string ReadText(ControlRef ref, Prop property);

// A hidden copy of the template, directly beneath it, whose events run the template's handlers.
bool CopyControl(ControlRef templateRef, ControlRef& copy);
void MoveControl(ControlRef ref, int left, int top);
// The name assistive technology reads for the control. A label's name is followed by its text, or
// by "empty" while it has none, so a screen reader always reads what it shows.
void SetAccessibleName(ControlRef ref, std::string_view name);

// ---- Screen readers ----
// (the backends' accessibility.cpp; Qt's accessible objects in qt/accessible_objects.cpp)

// Shows the cells, given row by row with `columns` to a row, to assistive technology as one table
// of the window, named as given, which holds the window's keyboard focus from then on: a screen
// reader lands on it whenever the window gets the focus. Keys still reach the window's key
// handler. Controls that a sibling above them hides completely are not reported as showing. A
// review of the screen (Orca's flat review) reads the cells' current names, even after a change.
void SetAccessibleGrid(ControlRef window, std::string_view name, std::span<const ControlRef> cells,
                       int columns);
// Has a screen reader speak the sentence, and read it again on landing on the grid. Each backend
// uses what its screen readers speak: a notification shown anew on Linux (AT-SPI), a name change
// of the window's accessible object on Windows. The same sentence twice is spoken twice.
void Announce(ControlRef window, std::string_view sentence);

// ---- Message boxes (message_box.cpp; the backends' message_box.cpp) ----

// Flags: the buttons in the low nibble, the icon in the next one; add one of each.
inline constexpr int kMsgButtonsMask = 0x0F;
inline constexpr int kMsgIconMask = 0xF0;
inline constexpr int kMsgOk = 0x00;
inline constexpr int kMsgYesNo = 0x04;
inline constexpr int kMsgIconError = 0x10;
inline constexpr int kMsgIconInformation = 0x40;
// Answers. Closing a box any other way (its close button, Escape) gives No, or OK for an OK box.
inline constexpr int kAnswerOk = 0;
inline constexpr int kAnswerYes = 5;
inline constexpr int kAnswerNo = 6;
int ShowMessage(std::string_view text, int flags, std::string_view title, ControlRef owner);

// ---- The screen, focus and opacity ----
// (opacity.cpp; the backends' properties.cpp and opacity.cpp)

int ScreenWidth();
int ScreenHeight();

// The part of the primary screen that the taskbar, docks and panels leave free, in the same
// pixels as a window's left and top. Where nothing is reserved it is the whole screen; with no
// screen at all it is empty.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
ScreenArea WorkArea();

using NativeHandle = std::uintptr_t;
NativeHandle WindowHandle(ControlRef window);
void FocusWindow(ControlRef window);

// Whole-window opacity, 0 to 255; anything outside that range means 255. Any thread may call it:
// the change is applied on the GUI thread, in the order of the calls, and dropped once the window
// is gone.
void SetWindowAlpha(NativeHandle window, int alpha);

// ---- The window's shape (window_shape.cpp; the backends' window_shape.cpp) ----

// Rounds the window's four corners, each cut by an elliptic arc cornerSize pixels wide and high,
// for as long as the window lives. A handle that names no window of the program is ignored.
void RoundCorners(NativeHandle window, int cornerSize);

// ---- Threads, time and random numbers ----
// (threads.cpp, random.cpp, clock.cpp)

// Runs the routine once on a new thread. Nothing waits for it but the program's end, which
// refuses new threads (false) and lets the running ones finish before the process ends.
bool StartThread(void (*routine)());
void SleepMs(int milliseconds);  // negative counts as 0

// Milliseconds since an arbitrary start, wrapping at 2^32.
std::uint32_t TickCount();

// Without a seed: seeds from the tick count plus a counter that grows on every such call, so two
// calls in the same millisecond differ. With a seed: sets the generator to it.
void SeedRandom();
void SeedRandom(std::uint32_t seed);
// An integer in [lower, upper]; a negative bound counts as 0, an omitted one as 0 and 2^31 - 1.
// It is lower plus one 15-bit draw (0 to 32767) modulo the range's size, the generator's fixed
// algorithm, so a range of up to 32768 values comes out whole (evenly where its size divides
// 32768, as the game's 1 to 4 and 1 to 2 do), and a wider one only from lower to lower + 32767.
int RandomInt(std::optional<int> lower = std::nullopt, std::optional<int> upper = std::nullopt);

}  // namespace tk

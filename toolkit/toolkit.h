// The window toolkit: windows and controls named by reference, their properties, message boxes,
// threads, timing, colours, random numbers, exit routines and fatal errors.
//
// This header is plain C++ on purpose. The Qt backend lives behind it, so the layers above build
// without Qt and another backend is a new source folder, not a rewrite.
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
namespace prop {
inline constexpr int kLeft = 0;  // screen pixels for a window, client pixels for a control
inline constexpr int kTop = 1;
inline constexpr int kWidth = 2;  // outer size
inline constexpr int kHeight = 3;
inline constexpr int kVisible = 5;  // 0 or 1
inline constexpr int kText = 8;
inline constexpr int kBackColour = 17;
}  // namespace prop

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

enum class ControlKind { kLabel, kButton };
enum class Align { kNear, kCentre, kFar };  // left/top, centre, right/bottom

// A font as the form describes it. The face is asked for first; where the platform lacks it, the
// family bits of pitchAndFamily pick a stand-in of the same kind.
struct FontSpec {
    std::string_view face;
    int height = 0;  // negative: character height in pixels; positive: cell height
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1;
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
    bool tabStop = false;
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
    bool escapeCloses = false;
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

// Runs the program's entry routine once and ends the toolkit after it; main() returns its result.
// The process's command line is not handed to the GUI library.
int RunProgram(int (*programMain)());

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

// Runs the exit routines, releases the toolkit and ends the process with the code.
[[noreturn]] void ExitProgram(int code);

// An error the program cannot recover from: an error box where a display exists, the exit list
// emptied (so no exit routine runs), exit code -1.
[[noreturn]] void FatalError(std::string_view message);

// ---- Windows and controls ----

std::int32_t ReadProperty(ControlRef ref, int property);
void WriteProperty(ControlRef ref, int property, std::int32_t value);
void WriteProperty(ControlRef ref, int property, std::string_view text);
std::string ReadText(ControlRef ref, int property);

// A hidden copy of the template, directly beneath it, whose events run the template's handlers.
bool CopyControl(ControlRef templateRef, ControlRef& copy);
void MoveControl(ControlRef ref, int left, int top);
// The name assistive technology reads for the control. A label's name is followed by its text, or
// by "empty" while it has none, so a screen reader always reads what it shows.
void SetAccessibleName(ControlRef ref, std::string_view name);

// Flags: buttons in the low nibble (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No,
// 5 Retry/Cancel), icon in 0x10 (error), 0x20 (question), 0x30 (warning), 0x40 (information).
inline constexpr int kMsgYesNo = 0x04;
inline constexpr int kMsgInformation = 0x40;
// Answers: closing the box any other way gives its escape answer (No, or Cancel).
inline constexpr int kAnswerOk = 0;
inline constexpr int kAnswerCancel = 1;
inline constexpr int kAnswerRetry = 3;
inline constexpr int kAnswerYes = 5;
inline constexpr int kAnswerNo = 6;
int ShowMessage(std::string_view text, int flags, std::string_view title, ControlRef owner);

int ScreenWidth();
int ScreenHeight();

using NativeHandle = std::uintptr_t;
NativeHandle WindowHandle(ControlRef window);
void FocusWindow(ControlRef window);

// Whole-window opacity, 0 to 255; anything outside that range means 255. Any thread may call it:
// the change is applied on the GUI thread, in the order of the calls, and dropped once the window
// is gone.
void SetWindowAlpha(NativeHandle window, int alpha);

// ---- Threads, time and random numbers ----

// Runs the routine once on a new thread that nothing waits for.
bool StartThread(void (*routine)());
void SleepMs(int milliseconds);  // negative counts as 0

// Milliseconds since an arbitrary start, wrapping at 2^32.
std::uint32_t TickCount();

// Without a seed: seeds from the tick count plus a counter that grows on every such call, so two
// calls in the same millisecond differ. With a seed: sets the generator to it.
void SeedRandom();
void SeedRandom(std::uint32_t seed);
// An integer in [lower, upper]; a negative bound counts as 0, an omitted one as 0 and 2^31 - 1.
int RandomInt(std::optional<int> lower = std::nullopt, std::optional<int> upper = std::nullopt);

}  // namespace tk

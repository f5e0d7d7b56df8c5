// The ways out that every backend shares: the exit-routine list and the error line. Internal to
// the toolkit.
#pragma once

#include <string_view>

#include "toolkit/toolkit.h"

namespace tk::detail {

// The code of every way out that is an error: -1, which a POSIX parent sees as 255.
inline constexpr int kFatalExitCode = -1;

// Runs the exit routines once, in order. The list is emptied before they run, so no way of
// ending can run them twice.
void RunExitRoutines();
// Empties the list without running it: a fatal error ends the program without them.
void DropExitRoutines();

// ---- What each backend supplies (its lifecycle.cpp and message_box.cpp) ----

// Ends the toolkit after the message loop: the windows that are left, then the platform's side.
void ReleaseToolkit();
// Whether the caller runs on the GUI thread, the thread that started the toolkit.
bool IsGuiThread();
// Sends what the platform still holds for the display, so that the last changes reach the screen
// before the process ends.
void FlushPlatformOutput();
// Shows the fatal-error box, where a person could see it, and waits until it is closed. Called on
// the GUI thread only, and once.
void ShowFatalBox(std::string_view message);

// One line on stderr, "quillomar-2048: " and the message.
void PrintError(std::string_view message);
// A bad reference is fatal; the message names it.
[[noreturn]] void Fail(const char* what, ControlRef ref);
// The registry's entry of the reference's window; none is fatal.
template <class Entry>
Entry& Existing(Entry* window, ControlRef ref) {
    if (window == nullptr) {
        Fail("reference to a window that does not exist", ref);
    }
    return *window;
}

}  // namespace tk::detail

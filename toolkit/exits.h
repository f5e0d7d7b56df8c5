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

// The command name the program gave (SetProgramNames), for the platform to know the process by.
std::string_view ProgramCommand();
// One line on stderr: the command name, a colon and the message.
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

// The ways out that every backend shares: the exit-routine list and the error line. Internal to
// the toolkit.
#pragma once

#include <string_view>

#include "toolkit/toolkit.h"

namespace tk::detail {

// Runs the exit routines once, in order. The list is emptied before they run, so no way of
// ending can run them twice.
void RunExitRoutines();
// Empties the list without running it: a fatal error ends the program without them.
void DropExitRoutines();

// Ends the toolkit after the message loop: the windows that are left, then the platform's side
// (each backend defines it).
void ReleaseToolkit();

// One line on stderr, "quillomar-2048: " and the message.
void PrintError(std::string_view message);
// A bad reference is fatal; the message names it.
[[noreturn]] void Fail(const char* what, ControlRef ref);

}  // namespace tk::detail

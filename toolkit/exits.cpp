// The ways out, the same on every platform: the exit-routine list, ExitProgram and FatalError, and
// the error line. The backend only flushes what it holds and shows the fatal box.
#include "toolkit/exits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/threads.h"

namespace tk {
namespace {

std::vector<void (*)()>& ExitRoutines() {
    static std::vector<void (*)()> routines;
    return routines;
}

// Set by the first fatal error that shows its box: an error inside the box's own loop ends the
// program without a second one.
bool inFatal = false;

}  // namespace

int RunProgram(int (*programMain)()) {
    const int code = programMain();
    detail::RefuseNewThreads();
    detail::RunExitRoutines();
    detail::JoinThreads();
    detail::ReleaseToolkit();
    std::fflush(stdout);
    return code;
}

void AddExitRoutine(void (*routine)()) {
    auto& routines = ExitRoutines();
    if (std::find(routines.begin(), routines.end(), routine) == routines.end()) {
        routines.push_back(routine);
    }
}

void ExitProgram(int code) {
    detail::RefuseNewThreads();
    detail::RunExitRoutines();
    // A thread the process's end cuts off may hold a lock of the system's: the heap's, the
    // loader's. Windows (and Wine) then run every library's detach code on this thread, which
    // waits for that lock for ever, and the process stays alive after its window is gone. So the
    // threads end first: a fade step runs for some milliseconds more, finds no next step to
    // start, and makes the window opaque on its way out.
    detail::JoinThreads();
    std::fflush(stdout);
    std::fflush(stderr);
    detail::FlushPlatformOutput();
    // Windows are not torn down from inside their own handlers; the process's end frees them.
    std::_Exit(code);
}

void FatalError(std::string_view message) {
    detail::DropExitRoutines();
    detail::PrintError("fatal error: " + std::string(message));
    // A box belongs to the GUI thread; from any other the error line is all the player gets.
    if (!inFatal && detail::IsGuiThread()) {
        inFatal = true;
        detail::ShowFatalBox(message);
    }
    std::_Exit(detail::kFatalExitCode);
}

namespace detail {

void RunExitRoutines() {
    std::vector<void (*)()> routines;
    routines.swap(ExitRoutines());
    for (auto routine : routines) {
        routine();
    }
}

void DropExitRoutines() {
    ExitRoutines().clear();
}

void PrintError(std::string_view message) {
    std::fprintf(stderr, "quillomar-2048: %.*s\n", static_cast<int>(message.size()),
                 message.data());
    std::fflush(stderr);
}

[[noreturn]] void Fail(const char* what, ControlRef ref) {
    char message[128];
    std::snprintf(message, sizeof message, "%s (window %d, control %d)", what, ref.window,
                  ref.control);
    FatalError(message);
}

}  // namespace detail
}  // namespace tk

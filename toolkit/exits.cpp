// The ways out, the same on every platform: the exit-routine list, ExitProgram and FatalError, the
// fatal box's title and text, and the error line, both under the names the program gave. The
// backend only flushes what it holds and shows the box.
#include "toolkit/exits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/platform.h"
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

struct Names {
    std::string title;
    std::string command;
};
Names& TheNames() {
    static auto* names = new Names;  // never destroyed: an error line may come at any point
    return *names;
}

constexpr std::string_view kFatalLead = "A fatal error has occurred and the program will end:\n";

}  // namespace

void SetProgramNames(const ProgramNames& names) {
    TheNames() = Names{std::string(names.title), std::string(names.command)};
}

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
        detail::ShowFatalBox(TheNames().title, std::string(kFatalLead) + std::string(message));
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

std::string_view ProgramCommand() {
    return TheNames().command;
}

void PrintError(std::string_view message) {
    // One write for the whole line, so that no other thread's output lands inside it.
    const std::string& command = TheNames().command;
    std::string line = command.empty() ? std::string() : command + ": ";
    line.append(message).push_back('\n');
    std::fputs(line.c_str(), stderr);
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

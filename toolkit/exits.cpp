// The exit-routine list and the error line, the same on every platform.
#include "toolkit/exits.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tk {
namespace {

std::vector<void (*)()>& ExitRoutines() {
    static std::vector<void (*)()> routines;
    return routines;
}

}  // namespace

int RunProgram(int (*programMain)()) {
    const int code = programMain();
    detail::RunExitRoutines();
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

// Where the toolkit's threads come from. Internal to the toolkit: the standard library's threads,
// unless a test program, through its own library, makes every start fail as on a system that has
// no thread left to give.
#pragma once

#include <atomic>

namespace tk::detail {

using ThreadStarter = bool (*)(void (*routine)());

// Starts the routine on a new, detached standard-library thread; false when none can start.
bool StartStdThread(void (*routine)());
// The starter StartThread uses. Atomic: threads that start threads read it.
std::atomic<ThreadStarter>& Starter();

}  // namespace tk::detail

// Where the toolkit's threads come from, and how the program's end waits for them. Internal to
// the toolkit: the standard library's threads, unless a test program, through its own library,
// makes every start fail as on a system that has no thread left to give.
#pragma once

#include <atomic>
#include <functional>

namespace tk::detail {

using ThreadStarter = bool (*)(void (*routine)());

// Starts the task on a new standard-library thread that the program's end waits for; false when
// none can start, or once the program has begun to end.
bool StartTrackedThread(std::function<void()> task);
// The starter StartThread uses unless a test sets another: StartTrackedThread with the routine.
bool StartStdThread(void (*routine)());
// The starter StartThread uses. Atomic: threads that start threads read it.
std::atomic<ThreadStarter>& Starter();

// From now on every start fails: the program is ending. A fade step that finds no next thread
// makes the window opaque and ends.
void RefuseNewThreads();
// Waits until every thread started so far has ended, to the last step of its teardown; the
// calling thread, if it is one of them, aside.
void JoinThreads();

}  // namespace tk::detail

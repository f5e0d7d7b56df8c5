// Threads and sleeping, on the standard library's threads, the same on every platform.
#include "toolkit/threads.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "toolkit/toolkit.h"

namespace tk {
namespace detail {

bool StartStdThread(void (*routine)()) {
    try {
        std::thread(routine).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

std::atomic<ThreadStarter>& Starter() {
    static std::atomic<ThreadStarter> starter{StartStdThread};
    return starter;
}

}  // namespace detail

bool StartThread(void (*routine)()) {
    return detail::Starter().load()(routine);
}

void SleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
}

}  // namespace tk

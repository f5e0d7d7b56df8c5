// Threads and sleeping, on the standard library's threads, the same on every platform.
#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "toolkit/toolkit.h"

namespace tk {

bool StartThread(void (*routine)()) {
    try {
        std::thread(routine).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void SleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
}

}  // namespace tk

// Threads and sleeping, on the standard library's threads, the same on every platform; and the
// end of the program, which waits for the threads it started.
#include "toolkit/threads.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk {
namespace detail {
namespace {

struct Started {
    std::thread thread;
    // Set as the task returns: the thread is then only tearing down, and joining it is short.
    std::shared_ptr<std::atomic<bool>> returned;
};

// Every thread started and not joined yet. A thread that starts the next step of a chain joins
// the steps that have returned, so the list stays as short as the chain is.
struct Registry {
    std::mutex lock;
    std::vector<Started> threads;
    bool refusing = false;
};

Registry& Threads() {
    static auto* registry = new Registry;  // never destroyed: threads may outlive main's end
    return *registry;
}

void Join(std::vector<Started>& threads) {
    for (Started& started : threads) {
        if (started.thread.get_id() == std::this_thread::get_id()) {
            started.thread.detach();
        } else if (started.thread.joinable()) {
            started.thread.join();
        }
    }
}

}  // namespace

bool StartTrackedThread(std::function<void()> task) {
    Registry& registry = Threads();
    std::vector<Started> finished;
    bool started = false;
    {
        std::lock_guard guard(registry.lock);
        if (registry.refusing) {
            return false;
        }
        auto split =
            std::stable_partition(registry.threads.begin(), registry.threads.end(),
                                  [](const Started& entry) { return !entry.returned->load(); });
        std::move(split, registry.threads.end(), std::back_inserter(finished));
        registry.threads.erase(split, registry.threads.end());
        auto returned = std::make_shared<std::atomic<bool>>(false);
        try {
            registry.threads.push_back({std::thread([task = std::move(task), returned] {
                                            task();
                                            returned->store(true);
                                        }),
                                        returned});
            started = true;
        } catch (const std::system_error&) {
            started = false;
        }
    }
    Join(finished);
    return started;
}

bool StartStdThread(void (*routine)()) {
    return StartTrackedThread(routine);
}

std::atomic<ThreadStarter>& Starter() {
    static std::atomic<ThreadStarter> starter{StartStdThread};
    return starter;
}

void RefuseNewThreads() {
    Registry& registry = Threads();
    std::lock_guard guard(registry.lock);
    registry.refusing = true;
}

void JoinThreads() {
    Registry& registry = Threads();
    std::vector<Started> threads;
    {
        std::lock_guard guard(registry.lock);
        threads.swap(registry.threads);
    }
    Join(threads);
}

}  // namespace detail

bool StartThread(void (*routine)()) {
    return detail::Starter().load()(routine);
}

void SleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
}

}  // namespace tk

// The test hooks that are the same for every backend: the random generator's, the threads', the
// message boxes' answers and the observers.
#include "toolkit/testing_core.h"
#include "toolkit/random_state.h"
#include "toolkit/testing.h"
#include "toolkit/threads.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tk::testing {
namespace {

struct Boxes {
    int answer = kUnexpected;
    bool fatalExpected = false;
    std::vector<ShownMessage> shown;
    void (*reportUnexpected)(const std::string&) = nullptr;
};

Boxes& TheBoxes() {
    static Boxes boxes;
    return boxes;
}

// The box in the one line ExpectFatalBox promises.
std::string DescribeFatalBox(const ShownMessage& box) {
    std::string text;
    for (const char c : box.text) {
        text += c == '\n' ? std::string(" / ") : std::string(1, c);
    }
    const bool yesNo = (box.flags & kMsgButtonsMask) == kMsgYesNo;
    const int icon = box.flags & kMsgIconMask;
    return "fatal box \"" + box.title + "\", " + (yesNo ? "Yes/No" : "OK") + ", " +
           (icon == kMsgIconError         ? "error icon"
            : icon == kMsgIconInformation ? "information icon"
                                          : "no icon") +
           ": " + text;
}

}  // namespace

int internal::BoxShown(ShownMessage seen) {
    Boxes& boxes = TheBoxes();
    int answer = boxes.answer;
    if (boxes.fatalExpected) {
        boxes.fatalExpected = false;
        std::fprintf(stderr, "%s\n", DescribeFatalBox(seen).c_str());
        std::fflush(stderr);
        answer = kAnswerOk;
    } else if (answer == kUnexpected) {
        const std::string description =
            "a message box nobody expected: \"" + seen.title + "\": " + seen.text;
        std::fprintf(stderr, "%s\n", description.c_str());
        if (boxes.reportUnexpected != nullptr) {
            boxes.reportUnexpected(description);
        }
        answer = kCloseBox;
    }
    boxes.shown.push_back(std::move(seen));
    return answer;
}

void AnswerMessageBoxes(int answer) {
    TheBoxes().answer = answer;
}

std::vector<ShownMessage> TakeShownMessages() {
    std::vector<ShownMessage> shown;
    shown.swap(TheBoxes().shown);
    return shown;
}

void OnUnexpectedBox(void (*report)(const std::string& description)) {
    TheBoxes().reportUnexpected = report;
}

void ExpectFatalBox() {
    TheBoxes().fatalExpected = true;
}

internal::Observers& internal::TheObservers() {
    static Observers observers;
    return observers;
}

void SetAlphaObserver(void (*observer)(NativeHandle window, int alpha)) {
    internal::TheObservers().alpha = observer;
}

namespace {

// The threads started and not yet returned. A mutex and a condition variable, not an atomic's
// wait: where the platform has no futex (Windows), the standard library's atomic wait checks the
// value outside the lock its notify skips, and can sleep through the last notify for good.
struct LiveThreads {
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;

    void Add(int delta) {
        {
            std::lock_guard guard(lock);
            count += delta;
        }
        changed.notify_all();
    }
};

LiveThreads& Live() {
    static auto* live = new LiveThreads;  // never destroyed: threads may outlive main's end
    return *live;
}

// Starts the routine as the toolkit would, and counts it until it returns. A routine that starts
// another counts that one first, so the count only reaches 0 when a whole chain has ended.
bool StartCountedThread(void (*routine)()) {
    Live().Add(1);
    const bool started = detail::StartTrackedThread([routine] {
        routine();
        Live().Add(-1);
    });
    if (!started) {
        Live().Add(-1);
    }
    return started;
}

}  // namespace

void RefuseThreads(bool refuse) {
    const detail::ThreadStarter none = [](void (*)()) { return false; };
    detail::Starter().store(refuse ? none : StartCountedThread);
}

bool WaitForThreads(int limitMs) {
    {
        LiveThreads& live = Live();
        std::unique_lock guard(live.lock);
        if (!live.changed.wait_for(guard, std::chrono::milliseconds(limitMs),
                                   [&live] { return live.count == 0; })) {
            return false;
        }
    }
    // What the threads queued for the GUI thread is applied now, or dropped with its window, so
    // none of it lands on the next test's window.
    ProcessEvents();
    return true;
}

void SetTickSource(std::uint32_t (*source)()) {
    detail::Random().tickSource = source != nullptr ? source : detail::ClockTicks;
}

void SetSeedCounter(std::uint32_t value) {
    detail::Random().seedCounter = value;
}

std::uint32_t SeedCounter() {
    return detail::Random().seedCounter;
}

std::uint32_t GeneratorState() {
    return detail::GeneratorState();
}

}  // namespace tk::testing

// Shared main of the test programs: the toolkit is started once per process, as the game does,
// with the test hooks in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/testing.h"

namespace {

// Every test starts on a clock that stands still and a seed counter at 0, so every tile the game
// spawns is the same on every run; a test that wants chance sets a source of its own, prints its
// seed and takes QUILLOMAR_SEED to replay. And every thread a test starts (a fade-in chain, say)
// has ended before the next test begins.
class FixedClockPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& /*test*/) override {
        tk::testing::SetTickSource([] { return std::uint32_t{1000}; });
        tk::testing::SetSeedCounter(0);
        tk::testing::RefuseThreads(false);
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        // A thread that never ends would hold the program until the test runner kills it, with
        // nothing said; this says which test left it, and ends here.
        if (!tk::testing::WaitForThreads()) {
            std::fprintf(stderr, "quillomar tests: a thread that %s.%s started has not ended\n",
                         test.test_suite_name(), test.name());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The GUI library runs threads of its own; forked death-test children must re-execute.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // The test programs stand in for the game, so the toolkit shows the game's names.
    tk::SetProgramNames({.title = "Quillomar_2048", .command = "quillomar-2048"});
    tk::testing::StartToolkit();
    testing::UnitTest::GetInstance()->listeners().Append(new FixedClockPerTest);
    // A box that no test said how to answer fails the test at once instead of waiting forever.
    tk::testing::OnUnexpectedBox(
        [](const std::string& description) { ADD_FAILURE() << description; });
    const int result = RUN_ALL_TESTS();
    // CTest passes a test only on this line: a program that ends early, even with exit code 0
    // (a handler that called ExitProgram, say), has not passed.
    if (result == 0) {
        std::printf("%s\n", "quillomar tests: all ran to the end");
        std::fflush(stdout);
    }
    return result;
}

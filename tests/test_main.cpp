// Shared main of the test programs: the toolkit is started once per process, as the game does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "toolkit/toolkit.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The GUI library runs threads of its own; forked death-test children must re-execute.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Qt warns on every start without a runtime folder, and tests read stderr.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        static const std::string dir = "/tmp/quillomar-test-runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    if (!GTEST_FLAG_GET(list_tests)) {
        tk::InitToolkit();
    }
    return RUN_ALL_TESTS();
}

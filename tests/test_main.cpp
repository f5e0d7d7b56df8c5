// Shared main of the test programs: the toolkit is started once per process, as the game does.
#include <gtest/gtest.h>

#include "toolkit/toolkit.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The GUI library runs threads of its own; forked death-test children must re-execute.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!GTEST_FLAG_GET(list_tests)) {
        tk::InitToolkit();
    }
    return RUN_ALL_TESTS();
}

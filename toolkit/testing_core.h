// What the test hooks of every backend share: the observers a test set. Internal to the test
// library.
#pragma once

#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace tk::testing::internal {

// Records a box as shown and says how to answer it: the answer the test set, or kCloseBox for a
// box nobody expected, which is also reported (on stderr, and to the test).
int BoxShown(ShownMessage seen);

struct Observers {
    void (*alpha)(NativeHandle window, int alpha) = nullptr;
    void (*geometry)(int left, int top, int width, int height) = nullptr;
};
Observers& TheObservers();

}  // namespace tk::testing::internal

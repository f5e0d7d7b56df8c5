// Window effects: placement, fade-in, rounded corners and the collapse. Positions, sizes and
// opacities are worked out in double precision and truncated toward zero.
#include "app/window_effects.h"

#include <algorithm>

#include "app/startup.h"

namespace app {

std::int32_t fadeAlpha = 2;
std::int32_t fadeStep = 5;
tk::NativeHandle fadeWindow = 0;

namespace {

constexpr double kHorizontalDivisor = 2;
constexpr double kVerticalDivisor = 4;
constexpr std::int32_t kStartAlpha = 2;
constexpr std::int32_t kOpaque = 255;
constexpr std::int32_t kDefaultStep = 5;
constexpr int kFadePauseMs = 10;
constexpr int kShrinkSize = 4;
constexpr int kShrinkPosition = 2;
constexpr int kStopSize = 2;

// One axis of the collapse: shrink the size by 4 and move the edge by 2 until the size is 2 or
// less, reading the size back from the window before every step.
void Shrink(tk::ControlRef window, tk::Prop sizeProperty, tk::Prop edgeProperty) {
    while (tk::ReadProperty(window, sizeProperty) > kStopSize) {
        tk::WriteProperty(window, sizeProperty,
                          tk::ReadProperty(window, sizeProperty) - kShrinkSize);
        tk::WriteProperty(window, edgeProperty,
                          tk::ReadProperty(window, edgeProperty) + kShrinkPosition);
    }
}

// Starts the next step of the fade on a thread of its own. Where no thread can start, the window
// is made opaque at once: left see-through, it would still stay on top and take every key and
// click.
void ContinueFade() {
    if (!tk::StartThread(FadeStep)) {
        tk::SetWindowAlpha(fadeWindow, kOpaque);
    }
}

}  // namespace

int ShareOfFreeSpace(int screen, int window, double divisor) {
    return static_cast<int>((static_cast<double>(screen) - window) / divisor);
}

WindowPlace PlaceInWorkArea(tk::ScreenArea area, int width, int height) {
    // A negative share would push the left or top edge out of the area; where the whole window
    // cannot be seen, the corner it starts from must be.
    return {area.left + std::max(0, ShareOfFreeSpace(area.width, width, kHorizontalDivisor)),
            area.top + std::max(0, ShareOfFreeSpace(area.height, height, kVerticalDivisor))};
}

void CentreWindow(tk::ControlRef window) {
    const WindowPlace place =
        PlaceInWorkArea(tk::WorkArea(), tk::ReadProperty(window, tk::Prop::kWidth),
                        tk::ReadProperty(window, tk::Prop::kHeight));
    // One move: under Wine each change of a top-level window's place is a round trip to the
    // display.
    tk::MoveControl(window, place.left, place.top);
}

void StartFadeIn(tk::NativeHandle window, int step) {
    fadeAlpha = kStartAlpha;
    fadeStep = step < 1 ? kDefaultStep : step;
    fadeWindow = window;
    tk::SetWindowAlpha(window, kStartAlpha);
    ContinueFade();
}

void FadeStep() {
    // No loop and no timer: each step is a short thread that starts the next one. The last value
    // may pass 255; the toolkit takes anything above 255 as fully opaque.
    if (fadeAlpha >= kOpaque) {
        return;
    }
    fadeAlpha += fadeStep;
    tk::SetWindowAlpha(fadeWindow, fadeAlpha);
    tk::SleepMs(kFadePauseMs);
    ContinueFade();
}

void RoundWindowCorners(tk::NativeHandle window, int cornerSize) {
    tk::RoundCorners(window, cornerSize);
}

void OnTileRightReleased(int /*x*/, int /*y*/, int /*modifiers*/) {
    CollapseAndExit(mainWindow);
}

void CollapseAndExit(tk::ControlRef window) {
    // Height first, towards the middle row, then width towards the middle column. No pause: the
    // window shrinks as fast as each change reaches the screen.
    Shrink(window, tk::Prop::kHeight, tk::Prop::kTop);
    Shrink(window, tk::Prop::kWidth, tk::Prop::kLeft);
    tk::ExitProgram(0);
}

}  // namespace app

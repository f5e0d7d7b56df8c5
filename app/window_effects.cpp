// Window effects: placement, fade-in, rounded corners and the collapse. Positions, sizes and
// opacities are worked out in double precision and truncated toward zero.
#include "app/window_effects.h"

#include "app/startup.h"
#include "toolkit/win32_shape.h"

namespace app {

std::int32_t fadeAlpha = 2;
std::int32_t fadeStep = 5;
tk::NativeHandle fadeWindow = 0;

namespace {

constexpr double kHorizontalDivisor = 2;
constexpr double kVerticalDivisor = 4;
constexpr std::int32_t kStartAlpha = 2;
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

}  // namespace

int ShareOfFreeSpace(int screen, int window, double divisor) {
    return static_cast<int>((static_cast<double>(screen) - window) / divisor);
}

void CentreWindow(tk::ControlRef window) {
    const int screenWidth = tk::ScreenWidth();
    const int width = tk::ReadProperty(window, tk::Prop::kWidth);
    tk::WriteProperty(window, tk::Prop::kLeft,
                      ShareOfFreeSpace(screenWidth, width, kHorizontalDivisor));
    const int screenHeight = tk::ScreenHeight();
    const int height = tk::ReadProperty(window, tk::Prop::kHeight);
    tk::WriteProperty(window, tk::Prop::kTop,
                      ShareOfFreeSpace(screenHeight, height, kVerticalDivisor));
}

void StartFadeIn(tk::NativeHandle window, int step) {
    fadeAlpha = kStartAlpha;
    fadeStep = step < 1 ? kDefaultStep : step;
    fadeWindow = window;
    tk::SetWindowAlpha(window, kStartAlpha);
    tk::StartThread(FadeStep);
}

void FadeStep() {
    // No loop and no timer: each step is a short thread that starts the next one. The last value
    // may pass 255; the toolkit takes anything above 255 as fully opaque.
    if (fadeAlpha >= 255) {
        return;
    }
    fadeAlpha += fadeStep;
    tk::SetWindowAlpha(fadeWindow, fadeAlpha);
    tk::SleepMs(kFadePauseMs);
    tk::StartThread(FadeStep);
}

void RoundWindowCorners(tk::NativeHandle window, int cornerSize) {
    const auto hwnd = reinterpret_cast<HWND>(window);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const int width = static_cast<int>(rect.right - rect.left);
    const int height = static_cast<int>(rect.bottom - rect.top);
    // The region stops one pixel short of its right and bottom corner, hence the + 1.
    HRGN region = CreateRoundRectRgn(0, 0, width + 1, height + 1, cornerSize, cornerSize);
    // The window owns the region from here on; the results are not needed.
    SetWindowRgn(hwnd, region, 1);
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

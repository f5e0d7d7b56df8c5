// The window's behaviour on the screen: placement, the fade-in, rounded corners, and the collapse
// that ends the program.
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

namespace app {

// The fade-in's own state. StartFadeIn writes all three before the first step starts, and each
// step writes fadeAlpha before it starts the next, so the steps never overlap on them.
extern std::int32_t fadeAlpha;
extern std::int32_t fadeStep;
extern tk::NativeHandle fadeWindow;

// Left edge at the middle of the free width, top edge at a quarter of the free height, both
// within the screen's work area.
void CentreWindow(tk::ControlRef window);
// The free length divided, truncated toward zero: -0.5 gives 0, not -1.
int ShareOfFreeSpace(int screen, int window, double divisor);

struct WindowPlace {
    int left;
    int top;
};
// Where CentreWindow puts a window of the given outer size in the given work area. A window
// larger than the area starts at the area's edge, so its top-left corner (and the start of its
// board) is never off screen or under a panel.
WindowPlace PlaceInWorkArea(tk::ScreenArea area, int width, int height);
// Makes the window almost transparent and starts the chain of steps that makes it opaque.
void StartFadeIn(tk::NativeHandle window, int step);
// One step of the fade, on a thread of its own, which starts the next.
void FadeStep();
void RoundWindowCorners(tk::NativeHandle window, int cornerSize);
// Bound to the template tile's right-button release, so every tile runs it.
void OnTileRightReleased(int x, int y, int modifiers);
// Shrinks the window to its centre point, then ends the program with exit code 0.
[[noreturn]] void CollapseAndExit(tk::ControlRef window);

}  // namespace app

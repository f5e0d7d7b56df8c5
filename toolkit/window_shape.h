// The window's rounded shape as every backend shares it: the rounded rectangle worked out once,
// and the rows it is made of, for backends that build a shape from rectangles. Internal to the
// toolkit; each backend applies the shape in its window_shape.cpp (platform.h).
#pragma once

#include <vector>

#include "toolkit/toolkit.h"

namespace tk::detail {

// A rectangle from 0, 0 to right, bottom in window pixels, its corners cut by elliptic arcs of
// cornerWidth x cornerHeight pixels. As the Windows region of the same name, it stops one pixel
// short of right and bottom.
struct RoundedRect {
    int right = 0;
    int bottom = 0;
    int cornerWidth = 0;
    int cornerHeight = 0;
};

// A run of rows of equal extent, in window pixels.
struct ShapeRun {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The rows of the rounded rectangle, top to bottom, built the way Windows builds its own round
// rectangles: both corners of a row cut the same number of pixels.
std::vector<ShapeRun> RoundedRectRows(const RoundedRect& shape);

}  // namespace tk::detail

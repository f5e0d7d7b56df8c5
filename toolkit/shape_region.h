// What a window-shape region is made of on platforms other than Windows: the rows the stand-in
// of CreateRoundRectRgn builds, which each backend turns into its own window shape.
#pragma once

#ifndef _WIN32
#include <vector>

struct ShapeRegion {
    struct Run {
        int left;
        int top;
        int width;
        int height;
    };
    std::vector<Run> rows;  // runs of rows of equal extent, top to bottom
};
#endif

// Rounded window regions for platforms other than Windows: a region is built row by row, the way
// the Windows function builds its own, so both corners of a row cut the same number of pixels.
// The backend applies it to a window (qt/window_shape.cpp).
#include "toolkit/win32_shape.h"

#ifndef _WIN32
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "toolkit/shape_region.h"

namespace {

// How many pixels an elliptic corner of the given size cuts from row y (counted from the nearer
// edge): the ellipse's half-width at the row's centre line, measured from the corner box's side.
int CornerInset(int y, int width, int height) {
    const double a = width / 2.0;
    const double b = height / 2.0;
    const double dy = b - (y + 0.5);
    if (dy <= 0) {
        return 0;
    }
    const double dx = a * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (b * b)));
    return static_cast<int>(std::lround(a - dx));
}

}  // namespace

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    const int w = std::max(right - left - 1, 0);
    const int h = std::max(bottom - top - 1, 0);
    const int ellipseW = std::min(std::abs(width), w);
    const int ellipseH = std::min(std::abs(height), h);

    auto* region = new (std::nothrow) ShapeRegion;
    if (region == nullptr) {
        return nullptr;
    }
    if (w == 0 || h == 0) {
        return region;
    }
    const bool rounded = ellipseW >= 2 && ellipseH >= 2;
    for (int y = 0; y < h; ++y) {
        const int fromEdge = std::min(y, h - 1 - y);
        const int inset = rounded ? CornerInset(fromEdge, ellipseW, ellipseH) : 0;
        const ShapeRegion::Run row{left + inset, top + y, w - 2 * inset, 1};
        if (!region->rows.empty() && region->rows.back().left == row.left &&
            region->rows.back().width == row.width) {
            ++region->rows.back().height;
        } else {
            region->rows.push_back(row);
        }
    }
    return region;
}
#endif

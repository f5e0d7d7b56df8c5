// Rounded window corners, worked out the same way for every backend: the core measures the window
// and builds the rounded rectangle, the backend clips the window to it.
#include "toolkit/window_shape.h"

#include "toolkit/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tk {
namespace detail {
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

std::vector<ShapeRun> RoundedRectRows(const RoundedRect& shape) {
    const int w = std::max(shape.right - 1, 0);
    const int h = std::max(shape.bottom - 1, 0);
    const int ellipseW = std::min(std::abs(shape.cornerWidth), w);
    const int ellipseH = std::min(std::abs(shape.cornerHeight), h);
    std::vector<ShapeRun> rows;
    if (w == 0 || h == 0) {
        return rows;
    }
    const bool rounded = ellipseW >= 2 && ellipseH >= 2;
    for (int y = 0; y < h; ++y) {
        const int fromEdge = std::min(y, h - 1 - y);
        const int inset = rounded ? CornerInset(fromEdge, ellipseW, ellipseH) : 0;
        const ShapeRun row{inset, y, w - 2 * inset, 1};
        if (!rows.empty() && rows.back().left == row.left && rows.back().width == row.width) {
            ++rows.back().height;
        } else {
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace detail

void RoundCorners(NativeHandle window, int cornerSize) {
    int width = 0;
    int height = 0;
    if (!detail::WindowOuterSize(window, &width, &height)) {
        return;
    }
    // The rectangle stops one pixel short of its right and bottom edge, hence the + 1: the whole
    // window stays inside it.
    detail::ApplyRoundedShape(window, detail::RoundedRect{.right = width + 1,
                                                          .bottom = height + 1,
                                                          .cornerWidth = cornerSize,
                                                          .cornerHeight = cornerSize});
}

}  // namespace tk

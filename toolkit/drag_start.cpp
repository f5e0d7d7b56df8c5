// The decision when a press on the window becomes a drag, as every backend makes it.
#include "toolkit/drag_start.h"

#include <cstdlib>

namespace tk::detail {

void DragStart::Press(ScreenPoint at, int slopX, int slopY) {
    press_ = at;
    slopX_ = slopX;
    slopY_ = slopY;
    pending_ = true;
}

bool DragStart::Moved(ScreenPoint at) {
    if (!pending_) {
        return false;
    }
    const ScreenPoint travel = Travel(at);
    if (std::abs(travel.x) <= slopX_ && std::abs(travel.y) <= slopY_) {
        return false;
    }
    pending_ = false;
    return true;
}

ScreenPoint DragStart::Travel(ScreenPoint at) const {
    return ScreenPoint{at.x - press_.x, at.y - press_.y};
}

void DragStart::Reset() {
    pending_ = false;
}

}  // namespace tk::detail

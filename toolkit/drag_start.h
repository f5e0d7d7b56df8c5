// When a left press on a window that drags from anywhere becomes a drag: only once the pointer,
// with the button still down, has gone further than the system lets a click wander. Until then
// nothing moves and no window manager is asked to, so a click or a double click never starts a
// move that could outlive its release. Internal to the toolkit; each backend feeds it the
// pointer's screen positions and moves the window itself.
#pragma once

namespace tk::detail {

struct ScreenPoint {
    int x = 0;
    int y = 0;

    bool operator==(const ScreenPoint&) const = default;
};

class DragStart {
  public:
    // A left press at this screen point. The pointer may then go up to slopX pixels across and
    // slopY down or up from it, and the press is still a click.
    void Press(ScreenPoint at, int slopX, int slopY);
    // The pointer moved to this screen point with the left button down. True once, for the
    // motion that makes the press a drag; the caller then moves the window by Travel(at) and
    // hands the rest of the move on. False before a press, after a release and once the drag
    // has begun.
    bool Moved(ScreenPoint at);
    // How far the pointer has gone from the press.
    ScreenPoint Travel(ScreenPoint at) const;
    // The button went up or the pointer was taken away: the press becomes nothing more.
    void Reset();
    // A press that has not yet become a drag nor ended.
    bool Pending() const { return pending_; }

  private:
    ScreenPoint press_;
    int slopX_ = 0;
    int slopY_ = 0;
    bool pending_ = false;
};

}  // namespace tk::detail

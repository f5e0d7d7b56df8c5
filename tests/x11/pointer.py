"""The mouse in the end-to-end tests: a drag made as a player makes one, and the check that the window went exactly as far as the mouse; the right-click collapse, and the check that it closes the window towards its own middle row; the check that a click left no move running."""

import time

from layout import TILE_ORIGINS, TILE_SIZE
from runner import TestFailure, check
from session import SETTLE

DRAG_STEPS = 8
# A pause after each step of a drag, as a hand's movement has, so the game sees every motion.
STEP_PAUSE = 0.05


def drag(s, start, offset, steps=DRAG_STEPS, hold=0.0):
    """A left-button press at the screen point start, held still for `hold` seconds, a move by
    offset in even steps, a release."""
    x, y = start
    s.xdotool("mousemove", x, y)
    s.xdotool("mousedown", 1)
    time.sleep(hold)
    for step in range(1, steps + 1):
        s.xdotool("mousemove", x + offset[0] * step // steps, y + offset[1] * step // steps)
        time.sleep(STEP_PAUSE)
    s.xdotool("mouseup", 1)


def drag_window(s, grab, offset, what="the window", steps=DRAG_STEPS, place=None, hold=0.0):
    """Drags the window by offset, pressed at grab (a point in the window, from its top-left
    corner s.origin), and waits until it stands exactly that far from where it was; s.origin then
    follows it. place() tells where the window stands; by default its X geometry."""
    place = place or (lambda: s.geometry()[:2])
    old = s.origin
    expected = (old[0] + offset[0], old[1] + offset[1])
    drag(s, (old[0] + grab[0], old[1] + grab[1]), offset, steps, hold)
    try:
        s.wait_for(lambda: place() == expected, "")
    except TestFailure:
        raise TestFailure(f"dragging {what} by {offset} took the window from {old} to {place()}, "
                          f"expected {expected}") from None
    s.origin = expected


def collapse_window(s, scale=1):
    """Right-clicks the third tile of the third row, checks that the game exits with 0, and that
    the collapse kept the window's place across and its width, and closed its height towards the
    window's middle row at every step, ending on it; then its width, towards the middle column.
    scale: the display scale the game runs at."""
    left, top, width, height = s.geometry()
    s.watch_geometry()
    centre = round((TILE_ORIGINS[2] + TILE_SIZE // 2) * scale)
    s.xdotool("mousemove", left + centre, top + centre)
    s.xdotool("click", 3)
    code = s.wait_game_exit("a right click on a tile")
    check(code == 0, f"the game exited with {code} after the collapse: {s.game_stderr()}")
    trail = s.geometry_trail()
    check(trail, "the collapse left no trace on the screen")
    # The height closes towards the middle row; the window then has nothing left to show.
    # Each step takes 4 from the height, then moves the top by 2, so the middle row is off
    # by 2 logical pixels at most, and in place once the top has followed.
    middle = 2 * top + height  # twice the middle row, in whole pixels
    closed = 4 * scale + 1
    for step in trail:
        if step[2] == width:
            check(step[0] == left and abs(2 * step[1] + step[3] - middle) <= closed,
                  f"a collapse step of the window at {(left, top, width, height)} went to {step}; "
                  f"the steps were {trail}")
        else:
            # Only an emptied window's width changes on the screen: Wine keeps it as a 1 x 1
            # pixel X window, which follows the left edge.
            check(step[3] <= closed,
                  f"the window at {(left, top, width, height)} narrowed to {step} before its "
                  f"height had closed")
    last = trail[-1]
    check(last[3] <= closed and abs(2 * last[1] + last[3] - middle) <= 1,
          f"the collapse of the window at {(left, top, width, height)} ended at {last}, "
          f"not closed to its middle row")
    check(last[2] == width or abs(2 * last[0] + last[2] - (2 * left + width)) <= 1,
          f"the collapse of the window at {(left, top, width, height)} ended at {last}, "
          f"not closed to its middle column")


# Where the clicks land, in the window's client pixels: a tile, a gap, the margin.
POINTS = [(TILE_ORIGINS[1] + 40, TILE_ORIGINS[2] + 30), (TILE_ORIGINS[2] - 5, 300), (300, 8)]
POINTER_TRAVEL = (150, 90)


def check_no_move_running(s, what):
    """The window stays put while the pointer travels, and a key still moves the tiles."""
    place = s.geometry()[:2]
    x, y = s.origin[0] + 300, s.origin[1] + 300
    s.xdotool("mousemove", x + POINTER_TRAVEL[0], y + POINTER_TRAVEL[1])
    time.sleep(SETTLE)
    check(s.geometry()[:2] == place,
          f"after {what} the window followed the pointer with no button held: from {place} to "
          f"{s.geometry()[:2]}")
    s.xdotool("mousemove", x, y)
    # Under a running move the window manager holds the keyboard, and the key would be lost.
    s.settle_with_move()

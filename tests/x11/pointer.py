"""The mouse in the end-to-end tests: a drag made as a player makes one, and the check that the window went exactly as far as the mouse."""

import time

from runner import TestFailure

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

"""The game's window on a compositor that X tools cannot ask about it: found by its background colour in a screenshot, started and dragged there."""

import subprocess

from layout import TILE_ORIGINS, WINDOW_SIZE
from pointer import drag_window
from runner import check
from screen import BACKGROUND

DRAG = (100, 80)
DRAG_STEPS = 5
# The game's first X connection is what makes weston start Xwayland, and every frame passes through
# the nested compositor: on a loaded machine the first board takes longer than a reaction would.
START_TIMEOUT = 60.0


def find_window(s):
    """The game window's top-left corner on the Xvfb, found as the background colour's extent,
    once it has the window's size; None while it is not seen whole."""
    image = s.screenshot()
    colour = bytes(BACKGROUND)
    stride = image.width * 3
    rows = []
    for y in range(image.height):
        row = image.pixels[y * stride:(y + 1) * stride]
        at = row.find(colour)
        while at >= 0 and at % 3:
            at = row.find(colour, at + 1)
        if at >= 0:
            end = row.rfind(colour)
            while end >= 0 and end % 3:
                end = row.rfind(colour, 0, end + 2)
            rows.append((y, at // 3, end // 3))
    if not rows:
        return None
    left = min(r[1] for r in rows)
    right = max(r[2] for r in rows)
    top, bottom = rows[0][0], rows[-1][0]
    if (right - left + 1, bottom - top + 1) != (WINDOW_SIZE, WINDOW_SIZE):
        return None
    return left, top


def start_game(s, env, **popen_args):
    """Starts the game with this environment (and, say, as another user) and waits until its
    board can be read."""
    s.game = subprocess.Popen([s.binary], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=s.log_file(s.game_stderr_path),
                              **popen_args)

    def seen():
        check(s.game_running(),
              f"the game exited at start with {s.game.returncode}: {s.game_stderr()}")
        place = find_window(s)
        if place is None:
            return None
        s.origin = place
        return s.read_stable_board()

    s.board = s.wait_for(seen, "the game's board did not appear", START_TIMEOUT)


def drag_from_tile(s, hold=0.0):
    """Drags the window by DRAG from a tile, the press held still for `hold` seconds first, and
    checks it lands exactly where the compositor says it is."""
    drag_window(s, (TILE_ORIGINS[1] + 40, TILE_ORIGINS[1] + 40), DRAG, steps=DRAG_STEPS, hold=hold,
                place=lambda: find_window(s))

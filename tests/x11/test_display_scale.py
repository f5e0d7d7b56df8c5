"""The game at display scales other than 1, set by Qt's scale factor or by the X resources' Xft.dpi: a drag moves the window exactly as far as the mouse went, and the collapse closes the window towards its own centre. Under a window manager, which takes positions in device pixels, and without one."""

import subprocess
import time

from xharness import (TILE_ORIGINS, TILE_SIZE, WINDOW_SIZE, Session, TestFailure, check,
                      run_cases)

# Large enough for the window at scale 2 to stand wholly on the screen.
SCREEN = (2560, 1600)
# (name, variables for the game, X resources, scale)
SCALES = [
    ("scale 1", {}, None, 1),
    ("QT_SCALE_FACTOR=1.5", {"QT_SCALE_FACTOR": "1.5"}, None, 1.5),
    ("QT_SCALE_FACTOR=2", {"QT_SCALE_FACTOR": "2"}, None, 2),
    ("Xft.dpi: 192", {}, "Xft.dpi: 192\n", 2),
]
# Mouse travel in device pixels; multiples of 6 are whole logical pixels at 1.5 and at 2.
DRAGS = [(96, 48), (-150, -66)]
DRAG_STEPS = 6


def expected_place(screen, scale):
    """Where the game puts its window, in device pixels: centred across, a quarter of the free
    height down, worked out in the logical pixels the game counts in."""
    width, height = screen[0] / scale, screen[1] / scale
    return (round(int((width - WINDOW_SIZE) / 2) * scale),
            round(int((height - WINDOW_SIZE) / 4) * scale))


def drag(s, start, offset):
    x, y = start
    s.xdotool("mousemove", x, y)
    s.xdotool("mousedown", 1)
    for step in range(1, DRAG_STEPS + 1):
        s.xdotool("mousemove", x + offset[0] * step // DRAG_STEPS,
                  y + offset[1] * step // DRAG_STEPS)
        time.sleep(0.05)
    s.xdotool("mouseup", 1)


def check_scale(binary, game_env, resources, scale, window_manager):
    with Session(binary, window_manager=window_manager, screen=SCREEN, game_env=game_env,
                 scale=scale) as s:
        if resources:
            subprocess.run(["xrdb", "-merge"], input=resources, text=True, env=s.env,
                           check=True, timeout=30)
        s.start_game()
        size = round(WINDOW_SIZE * scale)
        place = expected_place(SCREEN, scale)
        check(s.geometry() == (*place, size, size),
              f"window at {s.geometry()}, expected {(*place, size, size)}")

        for offset in DRAGS:
            old = s.geometry()[:2]
            expected = (old[0] + offset[0], old[1] + offset[1])
            # Pressed on the second tile of the second row.
            inside = round((TILE_ORIGINS[1] + TILE_SIZE // 2) * scale)
            drag(s, (old[0] + inside, old[1] + inside), offset)
            try:
                s.wait_for(lambda: s.geometry()[:2] == expected, "")
            except TestFailure:
                raise TestFailure(f"a drag by {offset} took the window from {old} to "
                                  f"{s.geometry()[:2]}, expected {expected}") from None
        s.origin = s.geometry()[:2]
        s.settle_with_move()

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
        for step in trail:
            check(step[0] == left and step[2] == width and
                  abs(2 * step[1] + step[3] - middle) <= 4 * scale + 1,
                  f"a collapse step of the window at {(left, top, width, height)} went to {step}")
        last = trail[-1]
        check(last[3] <= 4 * scale + 1 and abs(2 * last[1] + last[3] - middle) <= 1,
              f"the collapse of the window at {(left, top, width, height)} ended at {last}, "
              f"not closed to its middle row")


def cases(window_manager):
    def make(game_env, resources, scale):
        return lambda binary: check_scale(binary, game_env, resources, scale, window_manager)
    where = "under openbox" if window_manager else "without a window manager"
    return [(f"{name} {where}", make(env, resources, scale))
            for name, env, resources, scale in SCALES]


if __name__ == "__main__":
    run_cases(cases(window_manager=False))

"""The game at display scales other than 1, set by Qt's scale factor or by the X resources' Xft.dpi: a drag moves the window exactly as far as the mouse went, and the collapse closes the window towards its own centre. Under a window manager, which takes positions in device pixels, and without one."""

import subprocess

from layout import TILE_ORIGINS, TILE_SIZE, WINDOW_SIZE, window_place
from pointer import drag_window
from runner import check, run_cases
from session import Session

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


def check_scale(binary, game_env, resources, scale, window_manager):
    with Session(binary, window_manager=window_manager, screen=SCREEN, game_env=game_env,
                 scale=scale) as s:
        if resources:
            subprocess.run(["xrdb", "-merge"], input=resources, text=True, env=s.env,
                           check=True, timeout=30)
        s.start_game()
        size = round(WINDOW_SIZE * scale)
        place = window_place(SCREEN, scale)
        check(s.geometry() == (*place, size, size),
              f"window at {s.geometry()}, expected {(*place, size, size)}")

        # Pressed on the second tile of the second row.
        inside = round((TILE_ORIGINS[1] + TILE_SIZE // 2) * scale)
        for offset in DRAGS:
            drag_window(s, (inside, inside), offset, steps=DRAG_STEPS)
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

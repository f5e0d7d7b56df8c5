"""Drags and the collapse at display scales other than 1, set by Qt's scale factor or by the X resources' Xft.dpi, as cases to run with a window manager or without one."""

import subprocess

from layout import TILE_ORIGINS, TILE_SIZE, WINDOW_SIZE, window_place
from pointer import collapse_window, drag_window
from runner import check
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

        collapse_window(s, scale)


def cases(window_manager):
    def make(game_env, resources, scale):
        return lambda binary: check_scale(binary, game_env, resources, scale, window_manager)
    where = "under openbox" if window_manager else "without a window manager"
    return [(f"{name} {where}", make(env, resources, scale))
            for name, env, resources, scale in SCALES]


"""Dragging the window with the left button from anywhere on it: the window follows the mouse, the board stays as it was and the keys still reach the game."""

import contextlib
import sys

from runner import run_cases
from window_drags import check_drags
from wine import WineSession


if __name__ == "__main__":
    with contextlib.ExitStack() as stack:
        # Without a window manager Wine moves the window itself, and draws the move on its
        # desktop window: the X window its desktop process made on the display that process
        # started on. On another display than the game's (the shared session's) that window does
        # not exist, and Wine's own X error ends the game. So a Windows build gets a session of
        # the test's own, whose desktop comes up on the game's screen, as on a Windows machine.
        own = stack.enter_context(WineSession()) if sys.argv[-1].lower().endswith(".exe") else None
        run_cases([("drag without a window manager",
                    lambda binary: check_drags(binary, window_manager=False, wine_session=own))])

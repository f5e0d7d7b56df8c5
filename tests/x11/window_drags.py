"""Dragging the window with the left button from a tile, a gap and the margin, with a window manager or without one: the window follows the mouse, the board stays as it was and the keys still reach the game."""

import contextlib
import time

from layout import TILE_ORIGINS
from pointer import drag_window
from rules import format_board
from runner import check
from session import SETTLE, Session

# (what is pressed, client point pressed, how far the mouse then moves)
DRAGS = [
    ("a tile", (TILE_ORIGINS[1] + 40, TILE_ORIGINS[2] + 30), (137, 59)),
    ("the gap between tiles", (TILE_ORIGINS[1] - 5, TILE_ORIGINS[3] + 64), (-201, -77)),
    ("the margin", (300, 8), (45, 260)),
]


def check_drags(binary, window_manager, wine_session=None):
    """wine_session: a Windows session of the test's own for a Windows build, whose desktop is
    brought up on the test's screen; None for the shared one."""
    game_env = wine_session.game_env() if wine_session else None
    with Session(binary, window_manager=window_manager, game_env=game_env) as s, \
            contextlib.ExitStack() as wine_desktop:
        if wine_session:
            wine_desktop.enter_context(wine_session.desktop(s.display))
        s.start_game()
        for what, start, offset in DRAGS:
            drag_window(s, start, offset, what)
            time.sleep(SETTLE)
            board = s.read_stable_board()
            check(board == s.board,
                  f"dragging {what} changed the board\nbefore:\n{format_board(s.board)}\n"
                  f"after:\n{format_board(board)}")
            # The keys still reach the game after a drag.
            s.settle_with_move()


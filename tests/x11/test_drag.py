"""Dragging the window with the left button from anywhere on it: the window follows the mouse, the board stays as it was and the keys still reach the game."""

import time

from layout import TILE_ORIGINS
from pointer import drag_window
from rules import format_board
from runner import check, run_cases
from session import SETTLE, Session

# (what is pressed, client point pressed, how far the mouse then moves)
DRAGS = [
    ("a tile", (TILE_ORIGINS[1] + 40, TILE_ORIGINS[2] + 30), (137, 59)),
    ("the gap between tiles", (TILE_ORIGINS[1] - 5, TILE_ORIGINS[3] + 64), (-201, -77)),
    ("the margin", (300, 8), (45, 260)),
]


def check_drags(binary, window_manager):
    with Session(binary, window_manager=window_manager) as s:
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


def drag_without_window_manager(binary):
    check_drags(binary, window_manager=False)


if __name__ == "__main__":
    run_cases([("drag without a window manager", drag_without_window_manager)])

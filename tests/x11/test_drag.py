"""Dragging the window with the left button from anywhere on it: the window follows the mouse, the board stays as it was and the keys still reach the game."""

import time

from xharness import (SETTLE, TILE_ORIGINS, Session, TestFailure, check, format_board,
                      run_cases)

# (what is pressed, client point pressed, how far the mouse then moves)
DRAGS = [
    ("a tile", (TILE_ORIGINS[1] + 40, TILE_ORIGINS[2] + 30), (137, 59)),
    ("the gap between tiles", (TILE_ORIGINS[1] - 5, TILE_ORIGINS[3] + 64), (-201, -77)),
    ("the margin", (300, 8), (45, 260)),
]
DRAG_STEPS = 8


def drag(s, start, offset):
    """A left-button press at client point start, a move by offset in a few steps, a release."""
    left, top = s.origin
    x, y = left + start[0], top + start[1]
    s.xdotool("mousemove", x, y)
    s.xdotool("mousedown", 1)
    for step in range(1, DRAG_STEPS + 1):
        s.xdotool("mousemove", x + offset[0] * step // DRAG_STEPS,
                  y + offset[1] * step // DRAG_STEPS)
        time.sleep(0.05)
    s.xdotool("mouseup", 1)


def check_drags(binary, window_manager):
    with Session(binary, window_manager=window_manager) as s:
        s.start_game()
        for what, start, offset in DRAGS:
            old = s.origin
            expected = (old[0] + offset[0], old[1] + offset[1])
            drag(s, start, offset)
            try:
                s.wait_for(lambda: s.geometry()[:2] == expected, "")
            except TestFailure:
                raise TestFailure(f"dragging {what} by {offset} took the window from {old} "
                                     f"to {s.geometry()[:2]}, expected {expected}") from None
            s.origin = expected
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

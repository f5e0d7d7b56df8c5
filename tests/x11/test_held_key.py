"""A move key held down moves nothing while it is down, and exactly once when it is released, however many repeats X sends meanwhile."""

import time

from rules import format_board
from runner import check, run_cases
from session import Session

# Long enough for X's key repeat (which starts after well under a second) to send dozens of
# repeats.
HOLD_SECONDS = 2.5
HOLDS = [("Left", "left"), ("Down", "down"), ("d", "right"), ("w", "up"), ("Right", "right"),
         ("s", "down")]


def held_keys(binary):
    with Session(binary) as s:
        s.start_game()
        for key, direction in HOLDS:
            before = s.board
            s.xdotool("keydown", key)
            try:
                time.sleep(HOLD_SECONDS)
                during = s.read_stable_board()
            finally:
                s.xdotool("keyup", key)
            check(during == before,
                  f"{key} held down changed the board before its release\n"
                  f"before:\n{format_board(before)}\nwhile held:\n{format_board(during)}")
            s.expect_moved(direction, f"{key} held and released")


if __name__ == "__main__":
    run_cases([("held keys", held_keys)])

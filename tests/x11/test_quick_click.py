"""A quick left click under a window manager (openbox) never leaves a move running: the window does not follow the pointer afterwards and the keys still reach the game. A click is quick when its release has happened before the game handles its press; the game is held still with SIGSTOP to make that certain, or the click is sent with no pause at all, or it is a double click, whose second press comes while the first is still being handled, a player's or one with no pause between its clicks."""

import os
import signal
import time

from layout import TILE_ORIGINS
from pointer import POINTS, check_no_move_running
from runner import run_cases
from session import Session

def click_while_stopped(binary):
    with Session(binary, window_manager=True) as s:
        s.start_game()
        for point in POINTS:
            s.xdotool("mousemove", s.origin[0] + point[0], s.origin[1] + point[1])
            os.kill(s.game.pid, signal.SIGSTOP)
            try:
                s.xdotool("mousedown", 1)
                time.sleep(0.06)
                s.xdotool("mouseup", 1)
                time.sleep(0.2)
            finally:
                os.kill(s.game.pid, signal.SIGCONT)
            check_no_move_running(s, f"a 60 ms click at {point} handled after its release")


def clicks_without_pause(binary):
    with Session(binary, window_manager=True) as s:
        s.start_game()
        for round_number in range(6):
            point = POINTS[round_number % len(POINTS)]
            s.xdotool("mousemove", s.origin[0] + point[0], s.origin[1] + point[1])
            s.xdotool("click", 1)
            check_no_move_running(s, f"click {round_number + 1} at {point} with no pause")


# The pause between a double click's two clicks, in milliseconds: a player's, and none at all, as
# a macro or a remote desktop sends one.
DOUBLE_CLICK_GAPS = [80, 0]


def double_clicks(binary):
    # A single double click left a move running in about one try out of three, so a few rounds
    # over different tiles make a miss unlikely.
    with Session(binary, window_manager=True) as s:
        s.start_game()
        for gap in DOUBLE_CLICK_GAPS:
            for round_number in range(8):
                column, row = round_number % 4, (round_number // 4 + 1) % 4
                point = (TILE_ORIGINS[column] + 60, TILE_ORIGINS[row] + 60)
                s.xdotool("mousemove", s.origin[0] + point[0], s.origin[1] + point[1])
                s.xdotool("click", "--repeat", "2", "--delay", gap, "1")
                check_no_move_running(
                    s, f"double click {round_number + 1} {gap} ms apart on the tile at {point}")


if __name__ == "__main__":
    run_cases([
        ("clicks handled after their release under openbox", click_while_stopped),
        ("clicks with no pause under openbox", clicks_without_pause),
        ("double clicks on tiles under openbox", double_clicks),
    ])

"""Dragging the window under a window manager (openbox), which then moves the window itself: the window follows the mouse, the board stays as it was and the keys still reach the game."""

from window_drags import check_drags
from runner import run_cases


def drag_under_openbox(binary):
    check_drags(binary, window_manager=True)


if __name__ == "__main__":
    run_cases([("drag under openbox", drag_under_openbox)])

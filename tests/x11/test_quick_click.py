"""A quick left click under a window manager (openbox) never leaves a move running: the window does not follow the pointer afterwards and the keys still reach the game. A click is quick when its release has happened before the game handles its press; the game is held still with SIGSTOP to make that certain, or the click is sent with no pause at all, or it is a double click, whose second press comes while the first is still being handled. A drag the game hands to openbox while openbox is held still, and released before openbox reads it, is cancelled by the game and leaves no move running either."""

import os
import signal
import subprocess
import time

from layout import TILE_ORIGINS
from pointer import DRAG_STEPS, STEP_PAUSE
from runner import check, run_cases
from session import SETTLE, Session

# Where the clicks land, in the window's client pixels: a tile, a gap, the margin.
POINTS = [(TILE_ORIGINS[1] + 40, TILE_ORIGINS[2] + 30), (TILE_ORIGINS[2] - 5, 300), (300, 8)]
POINTER_TRAVEL = (150, 90)
# How far a drag goes while the window manager is stopped.
DRAG_PAST = (60, 45)


def check_no_move_running(s, what):
    """The window stays put while the pointer travels, and a key still moves the tiles."""
    place = s.geometry()[:2]
    x, y = s.origin[0] + 300, s.origin[1] + 300
    s.xdotool("mousemove", x + POINTER_TRAVEL[0], y + POINTER_TRAVEL[1])
    time.sleep(SETTLE)
    check(s.geometry()[:2] == place,
          f"after {what} the window followed the pointer with no button held: from {place} to "
          f"{s.geometry()[:2]}")
    s.xdotool("mousemove", x, y)
    # Under a running move the window manager holds the keyboard, and the key would be lost.
    s.settle_with_move()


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


def pointer_at(s):
    fields = dict(f.split(":", 1) for f in s.x("xdotool", "getmouselocation").split())
    return int(fields["x"]), int(fields["y"])


def watch_move_requests(s):
    """Starts recording the requests sent to the window manager through the root window; returns
    a function that tells how many of them were _NET_WM_MOVERESIZE (a move, or its cancel)."""
    path = os.path.join(s.tmp, "root.log")
    watcher = subprocess.Popen(
        ["stdbuf", "-oL", "xev", "-root", "-event", "substructure", "-event", "property"],
        env=s.env, stdin=subprocess.DEVNULL, stdout=s._log("root.log"),
        stderr=subprocess.DEVNULL)
    s.servers.insert(0, watcher)

    def text():
        with open(path) as f:
            return f.read()
    # xev listens once it reports a property change of the root window.
    def listening():
        s.x("xprop", "-root", "-f", "_QUILLOMAR_TEST_MARK", "8s", "-set", "_QUILLOMAR_TEST_MARK",
            "mark")
        return "_QUILLOMAR_TEST_MARK" in text()
    s.wait_for(listening, "xev did not start", interval=0.2)
    return lambda: text().count("(_NET_WM_MOVERESIZE)")


def drag_while_window_manager_stopped(binary):
    # The game hands a drag to the window manager (at the press, or once the pointer has gone
    # past the drag distance) while the window manager is held still with SIGSTOP, and the
    # release then reaches the game, which cancels the move. Resumed, the window manager reads
    # both in a row: a move for a button already up, and the cancel that must end it.
    with Session(binary, window_manager=True) as s:
        s.start_game()
        place = s.geometry()[:2]
        requests = watch_move_requests(s)
        for point in POINTS:
            x, y = s.origin[0] + point[0], s.origin[1] + point[1]
            s.xdotool("mousemove", x, y)
            before = requests()
            # openbox holds the pointer still at a press on a window until it has passed the
            # press on, so it is stopped only after that; the game is held still meanwhile, so
            # that it hands nothing over to a running openbox.
            s.game.send_signal(signal.SIGSTOP)
            try:
                s.xdotool("mousedown", 1)
                s.xdotool("mousemove", x + 1, y)
                s.wait_for(lambda: pointer_at(s) == (x + 1, y),
                           "openbox did not pass the press on to the game")
                s.wm.send_signal(signal.SIGSTOP)
                s.game.send_signal(signal.SIGCONT)
                # Well past the drag distance, and over the game all the way, the button held
                # until the game has handed the move over.
                for step in range(1, DRAG_STEPS + 1):
                    s.xdotool("mousemove", x + DRAG_PAST[0] * step // DRAG_STEPS,
                              y + DRAG_PAST[1] * step // DRAG_STEPS)
                    time.sleep(STEP_PAUSE)
                s.wait_for(lambda: requests() > before,
                           f"a drag from {point} was not handed to the window manager")
                s.xdotool("mouseup", 1)
                s.wait_for(lambda: requests() > before + 1,
                           f"the game did not cancel the move of a drag from {point} that it "
                           "handed to the window manager and saw released")
            finally:
                s.game.send_signal(signal.SIGCONT)
                s.wm.send_signal(signal.SIGCONT)
            check_no_move_running(s, f"a drag from {point} released while openbox was stopped")
            check(s.geometry()[:2] == place,
                  f"a drag from {point} released while openbox was stopped moved the window from "
                  f"{place} to {s.geometry()[:2]}")


def clicks_without_pause(binary):
    with Session(binary, window_manager=True) as s:
        s.start_game()
        for round_number in range(6):
            point = POINTS[round_number % len(POINTS)]
            s.xdotool("mousemove", s.origin[0] + point[0], s.origin[1] + point[1])
            s.xdotool("click", 1)
            check_no_move_running(s, f"click {round_number + 1} at {point} with no pause")


def double_clicks(binary):
    # A single double click left a move running in about one try out of three, so a few rounds
    # over different tiles make a miss unlikely.
    with Session(binary, window_manager=True) as s:
        s.start_game()
        for round_number in range(8):
            column, row = round_number % 4, (round_number // 4 + 1) % 4
            point = (TILE_ORIGINS[column] + 60, TILE_ORIGINS[row] + 60)
            s.xdotool("mousemove", s.origin[0] + point[0], s.origin[1] + point[1])
            s.xdotool("click", "--repeat", "2", "--delay", "80", "1")
            check_no_move_running(s, f"double click {round_number + 1} on the tile at {point}")


if __name__ == "__main__":
    run_cases([
        ("clicks handled after their release under openbox", click_while_stopped),
        ("a drag released while openbox is stopped", drag_while_window_manager_stopped),
        ("clicks with no pause under openbox", clicks_without_pause),
        ("double clicks on tiles under openbox", double_clicks),
    ])

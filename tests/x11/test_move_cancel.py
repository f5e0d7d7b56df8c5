"""The cancel of a move the game handed to the window manager (openbox) and then saw released: openbox is held still with SIGSTOP while the game hands it a drag and the release comes, and reads the move and its cancel in a row once resumed. The window then stays where the drag left it while the pointer travels, and the keys still reach the game."""

import os
import signal
import subprocess
import time

from pointer import DRAG_STEPS, POINTS, STEP_PAUSE, check_no_move_running
from runner import check, run_cases
from session import Session

# How far a drag goes while the window manager is stopped: well past the drag distance, and over
# the game all the way from each of POINTS.
DRAG_PAST = (60, 45)


def pointer_at(s):
    fields = dict(f.split(":", 1) for f in s.x("xdotool", "getmouselocation").split())
    return int(fields["x"]), int(fields["y"])


def watch_move_requests(s):
    """Starts recording the requests sent to the window manager through the root window; returns
    a function that tells how many of them were _NET_WM_MOVERESIZE (a move, or its cancel)."""
    path = os.path.join(s.tmp, "root.log")
    watcher = subprocess.Popen(
        ["stdbuf", "-oL", "xev", "-root", "-event", "substructure", "-event", "property"],
        env=s.env, stdin=subprocess.DEVNULL, stdout=s.log_file("root.log"),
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


def window_manager_caught_up(s):
    """Waits until openbox has handled everything sent to it so far: it handles requests in
    order, and shows that it got to this one by the state it sets on the window."""
    for change, present in (("add", True), ("remove", False)):
        s.x("wmctrl", "-i", "-r", hex(s.window), "-b", f"{change},skip_pager")
        s.wait_for(lambda: ("_NET_WM_STATE_SKIP_PAGER" in (s.prop("_NET_WM_STATE") or ""))
                   == present, "openbox did not answer a request after it was resumed")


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
                # The button is held until the game has handed the move over.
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
            # Where the game moves the window by the distance dragged before it hands the move
            # over, the window has gone that far along the drag, never further.
            window_manager_caught_up(s)
            moved = s.geometry()[:2]
            travel = (moved[0] - place[0], moved[1] - place[1])
            check(0 <= travel[0] <= DRAG_PAST[0] and 0 <= travel[1] <= DRAG_PAST[1],
                  f"a drag from {point} by {DRAG_PAST} released while openbox was stopped moved "
                  f"the window from {place} to {moved}")
            s.origin = (s.origin[0] + travel[0], s.origin[1] + travel[1])
            place = moved
            check_no_move_running(s, f"a drag from {point} released while openbox was stopped")
            check(s.geometry()[:2] == place,
                  f"a drag from {point} released while openbox was stopped moved the window from "
                  f"{place} to {s.geometry()[:2]}")


if __name__ == "__main__":
    run_cases([("a drag released while openbox is stopped", drag_while_window_manager_stopped)])

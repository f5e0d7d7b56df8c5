"""Placement where the screen is small or panels take part of it: the window opens within the area the panels leave free, with the same centring and quarter of the free height, and where it is taller than that area its top edge stays on screen rather than going above it."""

import contextlib
import subprocess
import sys

from layout import WINDOW_SIZE, window_place
from runner import check, run_cases
from session import REACT_TIMEOUT, WINE_START_TIMEOUT, Session
from wine import WineSession

# A panel is an xmessage window that reserves a strip of the screen by _NET_WM_STRUT_PARTIAL, as
# docks and taskbars do; the window manager then narrows _NET_WORKAREA, which both the game's
# toolkits read.
PANEL_CLASS = "quillomar-panel"


def strut(screen, edge, size):
    """The twelve _NET_WM_STRUT_PARTIAL values of a panel of the given thickness along one edge
    of the screen: the four widths, then the start and end of each strip."""
    width, height = screen
    values = {"left": [size, 0, 0, 0, 0, height - 1, 0, 0, 0, 0, 0, 0],
              "right": [0, size, 0, 0, 0, 0, 0, height - 1, 0, 0, 0, 0],
              "top": [0, 0, size, 0, 0, 0, 0, 0, 0, width - 1, 0, 0],
              "bottom": [0, 0, 0, size, 0, 0, 0, 0, 0, 0, 0, width - 1]}[edge]
    return ",".join(str(v) for v in values)


def free_area(screen, edge, size):
    width, height = screen
    return {"left": (size, 0, width - size, height), "right": (0, 0, width - size, height),
            "top": (0, size, width, height - size),
            "bottom": (0, 0, width, height - size)}[edge]


def check_place(binary, wine_session, screen, window_manager, panel=None):
    """panel: (edge, thickness) of a panel reserving space, or None. wine_session: the test's own
    Windows session for a Windows build, else None."""
    game_env = wine_session.game_env() if wine_session else None
    with Session(binary, window_manager=window_manager, screen=screen, game_env=game_env) as s, \
            contextlib.ExitStack() as wine_desktop:
        holder = None
        area = None
        try:
            if panel is not None:
                area = free_area(screen, *panel)
                holder = subprocess.Popen(
                    ["xmessage", "-name", PANEL_CLASS, "-geometry", "+0+0", "panel"], env=s.env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                def panel_windows():
                    check(holder.poll() is None, f"the panel exited with {holder.returncode}")
                    return subprocess.run(
                        ["xdotool", "search", "--classname", f"^{PANEL_CLASS}$"], env=s.env,
                        capture_output=True, text=True, timeout=30).stdout.split()
                found = s.wait_for(panel_windows, "the panel did not appear")
                for window in found:
                    s.x("xprop", "-id", window, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                        "_NET_WM_STRUT_PARTIAL", strut(screen, *panel))
                expected_area = ", ".join(str(v) for v in area)
                s.wait_for(lambda: expected_area in s.x("xprop", "-root", "_NET_WORKAREA"),
                           f"the window manager did not reserve {area} for the panel: "
                           f"{s.x('xprop', '-root', '_NET_WORKAREA').strip()}")
            if wine_session:
                # Wine reads the screen's size and free area once, as its desktop process starts:
                # the test's desktop comes up on the case's screen once the panel holds its strip.
                wine_desktop.enter_context(wine_session.desktop(s.display))
            expected = window_place(screen, area=area)
            fits = expected[1] + WINDOW_SIZE <= screen[1]
            if fits:
                s.start_game()
            else:
                # The board's bottom row is cut off, so there is no whole board to read: the
                # window is waited for alone.
                s.start_program()
                s.window = s.wait_for(s.find_window, "the game's window did not appear",
                                      WINE_START_TIMEOUT if s.windows_build else REACT_TIMEOUT)
            place = s.geometry()[:2]
            check(place == expected,
                  f"on a {screen[0]} x {screen[1]} screen with the free area "
                  f"{area or 'the whole screen'} the window opened at {place}, not {expected}")
            check(place[0] >= 0 and place[1] >= 0,
                  f"the window's top-left corner {place} is off the screen")
            if fits:
                s.settle_with_move()
        finally:
            if holder is not None:
                holder.terminate()
                holder.wait(5)


CASES = [
    ("800x500, taller than the window's free height, without a window manager",
     (800, 500), False, None),
    ("800x500 under openbox", (800, 500), True, None),
    ("1366x768 with a 40 px panel at the bottom", (1366, 768), True, ("bottom", 40)),
    ("800x500 with a 30 px panel at the top", (800, 500), True, ("top", 30)),
    ("1024x768 with a 60 px panel on the left", (1024, 768), True, ("left", 60)),
]


if __name__ == "__main__":
    with contextlib.ExitStack() as stack:
        # A Windows build gets a Windows session of the test's own, whose desktop each case
        # brings up on its own screen: the shared session's desktop stays on the shared one.
        own = stack.enter_context(WineSession()) if sys.argv[-1].lower().endswith(".exe") else None
        run_cases([(name, lambda binary, c=case: check_place(binary, own, *c))
                   for name, *case in CASES])

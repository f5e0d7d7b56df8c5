"""The game on the desktops players run, each nested in the test's own Xvfb (tests/x11/desktops.py): one table of desktops by checks. Where a desktop cannot do something the README promises, the table holds what the README says the player gets there instead. QUILLOMAR_DESKTOP names the one desktop to try; without it every desktop is tried in turn."""

import json
import os
import random
import subprocess
import time
from dataclasses import dataclass

import desktops
from compositor_window import drag_from_tile, find_window
from compositor_window import start_game as wayland_start_game
from layout import QUESTION_TITLE, TILE_ORIGINS, TILE_SIZE, TITLE, WINDOW_SIZE
from rules import MOVE_KEYS, count_tiles, format_board, is_lost, move
from runner import TestFailure, check, log, run_cases, seed_from_env
from screen import BACKGROUND
from session import Session
from waits import SETTLE
from window_managers import answer_on_window
from x_tools import xwininfo_geometry

# How long a drag's press is held still before the mouse moves.
HOLD = 0.3
WHITE = (255, 255, 255)


@dataclass
class Expected:
    """What the game does on one desktop."""
    start: object          # starts the desktop in a session
    platform: str          # "x11" (through Xwayland on a Wayland desktop) or "wayland"
    stays_above: bool      # above a window raised over it


DESKTOPS = {
    "kwin_wayland": Expected(desktops.start_kwin_wayland, "x11", True),
    "mutter": Expected(desktops.start_mutter, "x11", True),
    # sway keeps no X window above another (it ignores _NET_WM_STATE_ABOVE), so the game runs
    # on Wayland there. sway keeps floating windows, the game among them, above tiled ones, and
    # the window raised over it here is tiled.
    "sway": Expected(desktops.start_sway, "wayland", True),
    "kwin_x11": Expected(desktops.start_kwin_x11, "x11", True),
    "xfwm4": Expected(desktops.start_xfwm4, "x11", True),
}


def x_windows(desktop, name):
    """The ids of the viewable windows of this name on the desktop's X display."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                            env=desktop.env, capture_output=True, text=True, timeout=30,
                            **desktop.user_args())
    return [int(v) for v in result.stdout.split()]


def x_geometry(desktop, window):
    """Where the window stands, or None if it is gone: a window found a moment ago may have
    closed since (the question, just answered)."""
    result = subprocess.run(["xwininfo", "-id", str(window)], env=desktop.env,
                            capture_output=True, text=True, timeout=30, **desktop.user_args())
    if result.returncode != 0 and "No such window" in result.stderr:
        return None
    check(result.returncode == 0, f"xwininfo -id {window} failed: {result.stderr.strip()}")
    return xwininfo_geometry(result.stdout)


def sway_windows(desktop, name):
    """The rectangles of sway's windows of this name, from sway's own tree."""
    tree = json.loads(desktop.run("swaymsg", "-t", "get_tree", "--raw"))
    found = []

    def walk(node):
        if node.get("name") == name and node.get("pid"):
            r, w = node["rect"], node["window_rect"]
            found.append((r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"]))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(tree)
    return found


def window_rects(s, name):
    """Where the windows of this name stand on the screen, as the desktop tells it."""
    if s.expected.platform == "wayland":
        return sway_windows(s.desktop, name)
    rects = (x_geometry(s.desktop, w) for w in x_windows(s.desktop, name))
    return [r for r in rects if r is not None]


class DesktopSession(Session):
    """A session with a desktop started on its Xvfb, and what that desktop is expected to do."""

    def __init__(self, binary, expected):
        # A nested compositor's output fills the Xvfb; a window manager on the Xvfb gets a
        # screen of the same size, which keeps the screenshots small.
        super().__init__(binary, screen=desktops.OUTPUT)
        self.expected = expected
        self.white = None  # the white window behind the game
        try:
            self.desktop = expected.start(self)
        except BaseException:
            self.close()
            raise


def start_white_window(s):
    """A white window nearly the size of the screen, opened before the game, so that it lies
    behind the game's corners."""
    width, height = s.screen
    s.white = s.desktop.popen(
        ["xmessage", "-bg", "white", "-fg", "white", "-bd", "white", "-geometry",
         f"{width - 80}x{height - 80}+40+40", "-title", "white", " "],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.servers.insert(0, s.white)
    s.wait_for(lambda: x_windows(s.desktop, "white"), "the white window did not appear")
    time.sleep(SETTLE)


def start_game(s, env=None):
    """Starts the game in the desktop's session, or with this environment instead."""
    wayland_start_game(s, env or s.desktop.env, **s.desktop.user_args())


def check_platform(s):
    on_x = x_windows(s.desktop, TITLE)
    platform = "x11" if on_x else "wayland"
    where = (f"its window {on_x[0]:#x} is on the X display {s.desktop.env.get('DISPLAY')}"
             if on_x else f"no X window of it on {s.desktop.env.get('DISPLAY')}")
    check(platform == s.expected.platform,
          f"the game runs on {platform} ({where}), expected {s.expected.platform}")


def behind(colour):
    """Whether a pixel shows the white window behind, as it is or darkened to a light grey by
    the shadow a desktop draws around windows."""
    return min(colour) >= 200 and max(colour) - min(colour) <= 3


def corner_map(image, x0, y0, dx, dy):
    """A corner's first 6 x 6 pixels, from its outermost inwards: W the window behind, B the
    game's background, . anything else."""
    def name(colour):
        return "W" if behind(colour) else "B" if colour == BACKGROUND else "."
    return "\n".join("    " + "".join(name(image.pixel(x0 + dx * i, y0 + dy * j))
                                        for i in range(6)) for j in range(6))


def check_corners(s):
    image = s.screenshot()
    left, top = s.origin
    far = WINDOW_SIZE - 1
    for cx, cy, dx, dy in ((0, 0, 1, 1), (far, 0, -1, 1), (0, far, 1, -1), (far, far, -1, -1)):
        # The rounding cuts these three pixels off each corner.
        for ox, oy in ((0, 0), (1, 0), (0, 1)):
            x, y = left + cx + dx * ox, top + cy + dy * oy
            check(behind(image.pixel(x, y)),
                  f"the window behind does not show at the game's corner point {(x, y)}: "
                  f"{image.pixel(x, y)} instead of white\n"
                  f"{corner_map(image, left + cx, top + cy, dx, dy)}")
        check(image.pixel(left + cx + dx * 3, top + cy + dy * 3) == BACKGROUND,
              f"the game's corner at {(left + cx, top + cy)} is cut too deep\n"
              f"{corner_map(image, left + cx, top + cy, dx, dy)}")


def check_stays_above(s):
    # A click on the white window beside the game raises it.
    image = s.screenshot()
    y = s.origin[1] + WINDOW_SIZE // 2
    x = next((x for x in range(s.origin[0] - 30, 0, -1) if image.pixel(x, y) == WHITE), None)
    check(x is not None, "no white window beside the game to raise")
    s.xdotool("mousemove", x, y)
    s.xdotool("click", 1)
    time.sleep(SETTLE)
    board = s.read_stable_board()
    if s.expected.stays_above:
        check(board == s.board, "a window raised over the game hides it\n" + format_board(board))
    else:
        check(board is None, "the game stays above a window raised over it")


def check_drag(s):
    # A press held still for a moment before the mouse moves, as a player's is: a Wayland
    # compositor moves the window from the pointer's place when the game's request reaches it,
    # and on a loaded machine the first steps of a drag made at once would come before that.
    try:
        drag_from_tile(s, hold=HOLD)
    except TestFailure:
        # The checks after this one find the window where it went.
        s.origin = s.wait_for(lambda: find_window(s), "the window is not seen whole")
        raise


def check_keys(s):
    for key, direction in MOVE_KEYS:
        s.expect_move(key, direction)


def sway_focused(desktop, name):
    tree = json.loads(desktop.run("swaymsg", "-t", "get_tree", "--raw"))
    nodes = [tree]
    while nodes:
        node = nodes.pop()
        if node.get("name") == name and node.get("focused"):
            return True
        nodes += node.get("nodes", []) + node.get("floating_nodes", [])
    return False


def box_has_keyboard(s):
    """Whether the question holds the keyboard focus, as the desktop tells it."""
    if s.expected.platform == "wayland":
        return sway_focused(s.desktop, QUESTION_TITLE)
    focus = int(s.desktop.run("xdotool", "getwindowfocus").strip())
    return focus in x_windows(s.desktop, QUESTION_TITLE)


def box_rect(s):
    rects = window_rects(s, QUESTION_TITLE)
    return rects[0] if len(rects) == 1 else None


def placed_box_rect(s):
    """Where the question stands once the desktop has placed it; None while there is none. A
    window manager may show a new window's frame before it moves it into place (KWin shows it
    at the screen's corner first), so on X the place is read only once the window manager has
    answered a request sent after the question showed: it handles requests in order, and so has
    taken the question in by then. The request is about the game's window, as a window manager
    may hold the state it toggles fixed on a dialog."""
    if s.expected.platform == "x11":
        if not x_windows(s.desktop, QUESTION_TITLE):
            return None
        answer_on_window(s, x_windows(s.desktop, TITLE)[0], "the window manager did not answer "
                         "a request once the question showed", run=s.desktop.run)
    return box_rect(s)


def play_until_lost(s, rng):
    """Plays random moves until the board is lost and the question comes; returns where it
    stands. A move adds at most one tile, so a burst of keys a few short of filling the board
    cannot lose it before its last key: no key follows the question, as none would from a
    player, and a desktop that keeps focus from a window while the player types elsewhere gives
    it to the question. Near the end each key is one that changes the board, and the board is
    read once it shows the change."""
    board = s.board
    for _ in range(400):
        burst = 15 - count_tiles(board)
        if burst > 1:
            s.xdotool("key", "--delay", "10",
                      *(rng.choice(MOVE_KEYS[:4])[0] for _ in range(burst)))
            changed = s.read_stable_board
        else:
            before = board
            s.key(rng.choice([k for k, d in MOVE_KEYS[:4] if move(before, d) != before]))

            def changed():
                now = s.read_board()
                return now if now is not None and now != before else None
        # The question, standing over the board, may come before the board is read.
        board = s.wait_for(lambda: box_rect(s) or changed(),
                           "neither the board nor the question can be seen")
        if isinstance(board, tuple):
            return board
        if is_lost(board):
            s.board = board
            return s.wait_for(lambda: box_rect(s), "the board is lost and no question came\n" +
                              format_board(board))
    raise TestFailure("the board was not lost after many keys\n" + format_board(board))


def box_gone(s, what):
    s.wait_for(lambda: box_rect(s) is None, f"the question is still open after {what}")


def box_corners(image, rect):
    """The colours just inside the four corners of a rectangle of the screen."""
    left, top, width, height = rect
    return {image.pixel(x, y) for x in (left + 2, left + width - 3)
            for y in (top + 2, top + height - 3)}


def rightmost_button(image, rect):
    """The centre of the rightmost button along the question's bottom edge, found as the lowest
    row that differs from the box's own colour and the runs of such pixels on it; None while
    the screen does not show the box drawn there, its inner corners in one colour other than the
    game's background beneath it."""
    left, top, width, height = rect
    colour = image.pixel(left + width - 3, top + height - 3)
    if box_corners(image, rect) != {colour} or colour == BACKGROUND:
        return None
    for y in range(top + height - 3, top + height // 2, -1):
        row = [image.pixel(x, y) != colour for x in range(left, left + width)]
        if any(row):
            end = len(row) - 1 - row[::-1].index(True)
            start = end
            while start > 0 and row[start - 1]:
                start -= 1
            return left + (start + end) // 2, y - 6
    return None


def click_point(s):
    """Where to click the question's rightmost button, once the desktop has placed the question
    and two looks in a row show the button in one place. The place is read again on every look:
    a desktop may tell where a new window stands before it has framed it (sway may report the
    question at first without the title bar it then draws above it, 25 pixels higher than it
    ends up), and one that composites draws the window some time after placing it. A failure
    tells what the last look saw."""
    seen = []  # (place, button) of every look
    last = {}  # the last look's screenshot

    def look():
        rect = placed_box_rect(s)
        last["image"] = s.screenshot() if rect is not None else None
        button = rightmost_button(last["image"], rect) if rect is not None else None
        seen.append((rect, button))
        return button if button is not None and seen[-2:] == [(rect, button)] * 2 else None
    try:
        return s.wait_for(look, "")
    except TestFailure:
        rect = seen[-1][0]
        corners = sorted(box_corners(last["image"], rect)) if rect is not None else "nothing"
        raise TestFailure(f"no button seen in the question; last seen at {rect} with inner "
                          f"corners {corners}; the places seen: "
                          f"{sorted({r for r, _ in seen if r is not None})}") from None


def check_end_box(s):
    rng = random.Random(seed_from_env())
    play_until_lost(s, rng)
    s.wait_for(lambda: box_has_keyboard(s), "the question did not take the keyboard")
    # Escape answers No: the board stays as it was.
    s.xdotool("key", "Escape")
    box_gone(s, "Escape")
    s.board = s.wait_for(s.read_stable_board, "the board could not be read")
    check(is_lost(s.board), "the question answered No by Escape did not keep the lost board\n" +
          format_board(s.board))
    # A move key on a lost board asks again; this time one click answers.
    s.xdotool("mousemove", s.origin[0] + TILE_ORIGINS[1], s.origin[1] + TILE_ORIGINS[1])
    s.key("Left")
    s.wait_for(lambda: placed_box_rect(s), "a move key on the lost board asked nothing")
    x, y = click_point(s)
    s.xdotool("mousemove", x, y)
    s.xdotool("click", 1)
    box_gone(s, f"one click on its button at {(x, y)}")
    board = s.wait_for(s.read_stable_board, "the board could not be read")
    check(board == s.board or count_tiles(board) == 2,
          "after the question was answered by a click the board is neither the old one nor a "
          f"new game\nbefore:\n{format_board(s.board)}\nafter:\n{format_board(board)}")
    s.board = board


def check_collapse(s):
    s.xdotool("mousemove", s.origin[0] + TILE_ORIGINS[2] + TILE_SIZE // 2,
              s.origin[1] + TILE_ORIGINS[3] + TILE_SIZE // 2)
    s.xdotool("click", 3)
    code = s.wait_game_exit("a right click on a tile", timeout=30)
    check(code == 0, f"the game exited with {code} after the collapse: {s.game_stderr()}")
    check(s.game_stderr() == "", f"the game printed on stderr:\n{s.game_stderr()}")


def check_corners_on_xwayland(s):
    """Where the game runs on Wayland by choice, a player may still send it to Xwayland
    (QT_QPA_PLATFORM=xcb): its corners are clean there too, over a compositor that draws an X
    window's whole rectangle whatever its shape."""
    if s.expected.platform != "wayland":
        log("    the game already runs on X here: its corners are checked above")
        return
    if s.game_running():
        s.game.kill()
        s.game.wait()
    start_game(s, dict(s.desktop.env, QT_QPA_PLATFORM="xcb"))
    check(x_windows(s.desktop, TITLE), "with QT_QPA_PLATFORM=xcb the game opened no X window")
    check_corners(s)
    s.game.kill()
    s.game.wait()


def check_without_xauthority(s):
    """Where the session guards its X display with an authority file, a game started without
    XAUTHORITY cannot open X: it runs on Wayland and says nothing about the refusal."""
    if not s.desktop.env.get("XAUTHORITY"):
        log("    the session's X display needs no authority file: nothing to check")
        return
    if s.game_running():
        # Left by a collapse that did not end it: it would hide the next one.
        s.game.kill()
        s.game.wait()
    env = dict(s.desktop.env)
    del env["XAUTHORITY"]
    start_game(s, env)
    check(not x_windows(s.desktop, TITLE), "the game opened a window on X without XAUTHORITY")
    check_collapse(s)


CHECKS = [
    ("it starts on the chosen platform", check_platform),
    ("the corners are clean over a white window behind it", check_corners),
    ("it stays above a window raised over it, where the desktop allows", check_stays_above),
    ("a drag moves it exactly", check_drag),
    ("all eight keys play", check_keys),
    ("the end box is answered by keyboard and by mouse", check_end_box),
    ("the right-click collapse exits 0", check_collapse),
    ("on Xwayland too the corners are clean", check_corners_on_xwayland),
    ("without XAUTHORITY it runs on Wayland, quietly", check_without_xauthority),
]


def on_desktop(name):
    def case(binary):
        expected = DESKTOPS[name]
        with DesktopSession(binary, expected) as s:
            start_white_window(s)
            start_game(s)
            failed = []
            for what, run in CHECKS:
                started = time.monotonic()
                try:
                    run(s)
                except Exception as error:  # the other checks still run while the game does
                    failed.append(f"{what}: {error}")
                    log(f"  FAIL {what} ({time.monotonic() - started:.1f} s): {error}")
                    if run is check_platform:
                        # Each check after this one looks for the game where the expected
                        # platform puts it, and would only wait out its time there.
                        raise TestFailure(f"on {name}: {error}; the other checks need the "
                                          "expected platform and were not run") from None
                    if not s.game_running():
                        break
                else:
                    log(f"  ok   {what} ({time.monotonic() - started:.1f} s)")
            check(not failed, f"{len(failed)} of {len(CHECKS)} checks failed on {name}")
    return case


if __name__ == "__main__":
    chosen = os.environ.get("QUILLOMAR_DESKTOP")
    names = [chosen] if chosen else list(DESKTOPS)
    run_cases([(f"on {name}", on_desktop(name)) for name in names])

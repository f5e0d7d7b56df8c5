"""The game in a Wayland session, in a nested weston on the test's own Xvfb. Where weston's Xwayland offers an X display, the game still takes Wayland, because weston's X window manager keeps no window above the others; it runs on X when Qt's X platform is chosen. Where only Wayland is reachable (Qt's Wayland platform chosen, or DISPLAY naming no server), it runs on Wayland: the compositor moves it on a drag, its corners are cut in what it draws, and it prints nothing per click. In each it starts, plays, moves by a drag and exits 0 on the right-click collapse."""

import os
import re
import subprocess

from compositor_window import drag_from_tile, start_game
from layout import TILE_ORIGINS, TILE_SIZE, TITLE, WINDOW_SIZE
from runner import check, run_cases
from screen import BACKGROUND
from session import Session
from xvfb import free_display_number

SOCKET = "quillomar-wayland"
OUTPUT = (1280, 900)


def start_weston(s):
    """Starts weston with Xwayland in a window of the test's Xvfb; returns Xwayland's display."""
    log_path = os.path.join(s.tmp, "weston.log")
    # weston's X11 backend follows the X pointer by its relative motion until an EnterNotify tells
    # it where the pointer is. Started with the pointer already over its window it gets none, takes
    # its pointer to be at (0, 0), on its panel, and a later move to a tile clamps there. Parked
    # outside the window (weston opens it at the screen's top-left), the first move into it enters.
    check(OUTPUT[0] < s.screen[0] and OUTPUT[1] < s.screen[1],
          f"weston's output {OUTPUT} leaves no room on the screen {s.screen} to park the pointer")
    s.xdotool("mousemove", s.screen[0] - 1, s.screen[1] - 1)
    weston = subprocess.Popen(
        ["weston", "--backend=x11-backend.so", "--xwayland", f"--socket={SOCKET}",
         f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}", "--no-config"],
        env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=s.log_file(log_path))
    s.servers.append(weston)

    def xwayland_display():
        check(weston.poll() is None, f"weston exited with {weston.returncode}")
        with open(log_path, errors="replace") as f:
            found = re.search(r"xserver listening on display (:\d+)", f.read())
        ready = found and os.path.exists(os.path.join(s.runtime_dir, SOCKET))
        return found.group(1) if ready else None

    return s.wait_for(xwayland_display, "weston did not start")


def play_drag_and_collapse(s):
    # The drag also gives the window the keyboard, as a click would.
    drag_from_tile(s)
    for _ in range(3):
        s.settle_with_move()
    s.xdotool("mousemove", s.origin[0] + TILE_ORIGINS[2] + TILE_SIZE // 2,
              s.origin[1] + TILE_ORIGINS[3] + TILE_SIZE // 2)
    s.xdotool("click", 3)
    code = s.wait_game_exit("a right click on a tile")
    check(code == 0, f"the game exited with {code} after the collapse: {s.game_stderr()}")
    check(s.game_stderr() == "", f"the game printed on stderr:\n{s.game_stderr()}")


def wayland_env(s, **changes):
    env = dict(s.env, WAYLAND_DISPLAY=SOCKET)
    env.pop("DISPLAY")
    env.update(changes)
    return env


def game_windows_on(s, display):
    return subprocess.run(["xdotool", "search", "--name", f"^{TITLE}$"],
                          env=dict(s.env, DISPLAY=display), capture_output=True, text=True,
                          timeout=30).stdout.split()


def under_xwayland(binary):
    with Session(binary) as s:
        xwayland = start_weston(s)
        # Qt's X platform chosen, with both displays offered.
        start_game(s, dict(s.env, DISPLAY=xwayland, WAYLAND_DISPLAY=SOCKET,
                           QT_QPA_PLATFORM="xcb"))
        check(game_windows_on(s, xwayland),
              "the game did not open its window on Xwayland's X display")
        play_drag_and_collapse(s)


def both_offered(binary):
    with Session(binary) as s:
        xwayland = start_weston(s)
        # The platform is left to the game. weston's X window manager keeps no window above the
        # others (it does not list _NET_WM_STATE_ABOVE), so the game takes Wayland.
        start_game(s, dict(s.env, DISPLAY=xwayland, WAYLAND_DISPLAY=SOCKET))
        check(not game_windows_on(s, xwayland),
              "the game opened its window on X, where weston keeps nothing above")
        corners_cut(s)
        play_drag_and_collapse(s)


def corners_cut(s):
    image = s.screenshot()
    left, top = s.origin
    right, bottom = left + WINDOW_SIZE - 1, top + WINDOW_SIZE - 1
    for x, y in ((left, top), (right, top), (left, bottom), (right, bottom)):
        check(image.pixel(x, y) != BACKGROUND,
              f"the window's corner at {(x, y)} is drawn: it has square corners")
    check(image.pixel(left + 4, top + 4) == BACKGROUND, "the window's corner is cut too deep")


def native_wayland(binary):
    with Session(binary) as s:
        start_weston(s)
        start_game(s, wayland_env(s, QT_QPA_PLATFORM="wayland"))
        corners_cut(s)
        play_drag_and_collapse(s)


def stale_display_with_wayland(binary):
    with Session(binary) as s:
        start_weston(s)
        # DISPLAY names a server that is not there; the Wayland socket answers.
        start_game(s, wayland_env(s, DISPLAY=f":{free_display_number()}"))
        corners_cut(s)
        play_drag_and_collapse(s)


if __name__ == "__main__":
    run_cases([
        ("under Xwayland, chosen", under_xwayland),
        ("both offered: Wayland, as weston keeps nothing above on X", both_offered),
        ("native Wayland, chosen", native_wayland),
        ("stale DISPLAY and a Wayland socket", stale_display_with_wayland),
    ])

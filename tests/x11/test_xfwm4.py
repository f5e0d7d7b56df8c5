"""The game under xfwm4, Xfce's window manager, with its compositor on: a fullscreen request is refused as a maximise is, and a click on the game gives it back the keyboard that xfwm4 leaves elsewhere when another window closes."""

import subprocess

from window_managers import start_window_manager
from layout import TILE_ORIGINS, TILE_SIZE
from runner import TestFailure, run_cases
from session import Session


def under_xfwm4(binary):
    s = Session(binary)
    try:
        start_window_manager(s, "xfwm4")
        s.start_game(timeout=60)
    except BaseException:
        s.close()
        raise
    return s


def fullscreen_refused(binary):
    with under_xfwm4(binary) as s:
        before = s.geometry()
        # xfwm4 lists fullscreen among the actions it allows the window, and carries it out.
        s.x("wmctrl", "-i", "-r", hex(s.window), "-b", "add,fullscreen")
        try:
            s.wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" not in (s.prop("_NET_WM_STATE") or "")
                       and s.geometry() == before, "")
        except TestFailure:
            state = s.prop("_NET_WM_STATE")
            raise TestFailure(f"after a fullscreen request the window is at {s.geometry()}, "
                              f"not {before}, with _NET_WM_STATE {state}") from None
        s.expect_unchanged("a fullscreen request")
        s.settle_with_move()


def click_gives_keyboard(binary):
    with under_xfwm4(binary) as s:
        other = subprocess.Popen(["xmessage", "another window"], env=s.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            s.wait_for(lambda: s.search("^xmessage$"), "xmessage did not appear")
        finally:
            other.terminate()
            other.wait(5)
        s.wait_for(lambda: not s.search("^xmessage$"), "xmessage did not go")
        # A left click on a tile, without moving: the press starts no move, and the window manager
        # is never asked to move the window, so it takes no key for its own.
        left, top = s.origin
        s.xdotool("mousemove", left + TILE_ORIGINS[1] + TILE_SIZE // 2,
                  top + TILE_ORIGINS[2] + TILE_SIZE // 2)
        s.xdotool("click", 1)
        s.wait_for(lambda: s.focus() == s.window, "the click on the game left the keyboard "
                   f"focus on window {s.focus():#x}, not on the game's {s.window:#x}")
        s.settle_with_move()


if __name__ == "__main__":
    run_cases([
        ("fullscreen refused under xfwm4", fullscreen_refused),
        ("a click gives the game the keyboard under xfwm4", click_gives_keyboard),
    ])

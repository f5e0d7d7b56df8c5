"""The main window as the X server and a window manager see it: place, size, caption, no frame, always on top, fully opaque after the fade, and the keyboard focus from the start."""

import subprocess

from layout import SCREEN_HEIGHT, SCREEN_WIDTH, TITLE, WINDOW_LEFT, WINDOW_SIZE, WINDOW_TOP
from runner import check, run_cases
from session import Session

MWM_HINTS_FUNCTIONS = 0x1
MWM_HINTS_DECORATIONS = 0x2
# Motif functions: all (the others then name what is taken away), resize, move, minimise,
# maximise, close.
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MOVE = 0x1, 0x2, 0x4
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x8, 0x10, 0x20


def check_window_properties(s):
    geometry = s.geometry()
    check(geometry == (WINDOW_LEFT, WINDOW_TOP, WINDOW_SIZE, WINDOW_SIZE),
          f"window at {geometry}, expected "
          f"{(WINDOW_LEFT, WINDOW_TOP, WINDOW_SIZE, WINDOW_SIZE)} (left, top, width, height)")
    for name in ("WM_NAME", "_NET_WM_NAME"):
        value = s.prop(name)
        check(value == f'"{TITLE}"', f"{name} is {value!r}, expected {TITLE!r}")

    hints = s.prop("_MOTIF_WM_HINTS")
    check(hints is not None, "the window sets no _MOTIF_WM_HINTS, so a window manager frames it")
    flags, functions, decorations = (int(v, 16) for v in hints.split(",")[:3])
    check(flags & MWM_HINTS_DECORATIONS and decorations == 0,
          f"_MOTIF_WM_HINTS {hints} does not ask for a window without decorations")
    # No system menu, no maximise box, a fixed size: the window moves, minimises and closes.
    # Under Wine the hints are Wine's, written from the window's Win32 style: a popup window
    # without a minimise box moves and closes.
    allowed = {MWM_FUNC_MOVE | MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE}
    if s.windows_build:
        allowed.add(MWM_FUNC_MOVE | MWM_FUNC_CLOSE)
    check(flags & MWM_HINTS_FUNCTIONS and functions in allowed,
          f"_MOTIF_WM_HINTS {hints} does not limit the window manager to move, minimise and "
          f"close")
    size_hints = s.prop("WM_NORMAL_HINTS") or ""
    for bound in ("minimum", "maximum"):
        check(f"program specified {bound} size: {WINDOW_SIZE} by {WINDOW_SIZE}" in size_hints,
              f"WM_NORMAL_HINTS do not fix the {bound} size at {WINDOW_SIZE}: {size_hints!r}")

    state = s.prop("_NET_WM_STATE") or ""
    check("_NET_WM_STATE_ABOVE" in state.split(", "),
          f"_NET_WM_STATE is {state!r}, without _NET_WM_STATE_ABOVE")

    # The fade ends fully opaque, so under a compositor nothing shows through.
    check(s.opacity() == 0xFFFFFFFF, f"window opacity ends at {s.opacity():#x}")

    s.check_focus("the keyboard focus from the start")


def without_window_manager(binary):
    with Session(binary) as s:
        s.start_game()
        check_window_properties(s)
        # The first key works without a click first.
        s.settle_with_move()


def under_openbox(binary):
    with Session(binary, window_manager=True) as s:
        s.start_game()
        check_window_properties(s)
        s.settle_with_move()
        # The window manager offers what the hints allow, and no maximise or resize.
        actions = set((s.prop("_NET_WM_ALLOWED_ACTIONS") or "").split(", "))
        check("_NET_WM_ACTION_MOVE" in actions and "_NET_WM_ACTION_CLOSE" in actions,
              f"openbox does not offer to move and close the window: {sorted(actions)}")
        offered = actions & {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                             "_NET_WM_ACTION_MAXIMIZE_VERT"}
        check(not offered, f"openbox offers {sorted(offered)} for a window of fixed size")

        # An ordinary window opened over the game afterwards stays beneath it.
        cover = subprocess.Popen(
            ["xmessage", "-geometry", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}+0+0", "over the game"],
            env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            s.wait_for(lambda: s.search("^xmessage$"), "xmessage did not appear")
            stacking = s.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
            ids = [int(v, 16) for v in stacking.partition("#")[2].split(",") if v.strip()]
            check(ids and ids[-1] == s.window,
                  f"the game is not at the top of the stacking order: {stacking.strip()}")
            # And the player still sees the board, not the other window.
            check(s.read_stable_board() == s.board,
                  "the board is hidden by an ordinary window opened after it")
        finally:
            cover.terminate()
            cover.wait(5)


if __name__ == "__main__":
    run_cases([
        ("window without a window manager", without_window_manager),
        ("window under openbox", under_openbox),
    ])

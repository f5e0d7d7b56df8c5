"""The main window as the X server and a window manager see it: place, size, caption, no frame, always on top, fully opaque after the fade, and the keyboard focus from the start."""

import subprocess

from xharness import (SCREEN_HEIGHT, SCREEN_WIDTH, TITLE, WINDOW_LEFT, WINDOW_SIZE, WINDOW_TOP,
                      Session, check, run_cases)

MWM_HINTS_DECORATIONS = 0x2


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
    flags, _functions, decorations = (int(v, 16) for v in hints.split(",")[:3])
    check(flags & MWM_HINTS_DECORATIONS and decorations == 0,
          f"_MOTIF_WM_HINTS {hints} does not ask for a window without decorations")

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

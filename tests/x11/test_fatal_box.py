"""The fatal-error box is seen: opened over a window that stays on top, it is owned by that window and stands above it, under a window manager (openbox) and without one. Answered, the program ends with 255 as Linux sees it (-1 on Windows, which Wine passes on as 255). The program is a small test program that fails on purpose, since the game itself offers no way to fail."""

from layout import TITLE, WINDOW_SIZE
from runner import check, run_cases
from session import Session

# A fatal error ends the program with -1, which a POSIX parent sees as its low byte; Wine's loader
# passes a Windows program's code on the same way.
FATAL_EXIT = 255


def windows_by_size(s):
    """The program's main window and its box, told apart by size; None until both are up."""
    ids = s.search(f"^{TITLE}$")
    main = [w for w in ids if s.geometry(w)[2:] == (WINDOW_SIZE, WINDOW_SIZE)]
    boxes = [w for w in ids if w not in main]
    return (main[0], boxes[0]) if len(main) == 1 and len(boxes) == 1 else None


def stacking_from_bottom(s):
    """The root's children from the bottom of the stacking order up, as xwininfo lists them."""
    out = s.x("xwininfo", "-root", "-children")
    ids = [int(line.split()[0], 16) for line in out.splitlines()
           if line.strip().startswith("0x")]
    return list(reversed(ids))  # xwininfo lists the top first


def frame_of(s, window):
    """The child of the root that holds the window: its frame under a window manager."""
    while True:
        out = s.x("xwininfo", "-id", str(window), "-tree")
        parent = int(out.split("Parent window id: ")[1].split()[0], 16)
        root = int(out.split("Root window id: ")[1].split()[0], 16)
        if parent == root:
            return window
        window = parent


def check_box_seen(binary, window_manager):
    with Session(binary, window_manager=window_manager) as s:
        s.start_program()
        main, box = s.wait_for(lambda: windows_by_size(s), "the fatal-error box did not appear")
        transient = s.prop("WM_TRANSIENT_FOR", box) or ""
        check(transient.endswith(hex(main)),
              f"the box is not owned by the window that stays on top: WM_TRANSIENT_FOR is "
              f"{transient!r}, the window is {hex(main)}")
        state = s.prop("_NET_WM_STATE", box) or ""
        check("_NET_WM_STATE_ABOVE" in state, f"the box does not stay on top: {state!r}")
        order = stacking_from_bottom(s)
        check(order.index(frame_of(s, box)) > order.index(frame_of(s, main)),
              "the fatal-error box lies beneath the window that stays on top")
        # It has the keyboard: Return answers it and the program ends.
        if s.keys_by_pointer:
            # Wine leaves the X focus to a window manager; without one X gives the keys to the
            # window under the pointer, and Wine hands them to the window it keeps the focus on.
            left, top, width, height = s.geometry(box)
            s.xdotool("mousemove", left + width // 2, top + height // 2)
        else:
            s.wait_for(lambda: s.focus() == box, "the box does not have the keyboard focus")
        s.key("Return")
        code = s.wait_game_exit("the fatal-error box was answered")
        check(code == FATAL_EXIT, f"the program exited with {code}, expected {FATAL_EXIT}")


if __name__ == "__main__":
    run_cases([
        ("fatal-error box without a window manager", lambda b: check_box_seen(b, False)),
        ("fatal-error box under openbox", lambda b: check_box_seen(b, True)),
    ])

"""Two monitors at display scale 2: the window dragged from the primary monitor far onto the second one still collapses towards its own centre there, under a window manager and without one. Qt keeps each monitor's corner and halves its size, so a place on the second monitor beyond half its width is found on that monitor only when its area is counted in device pixels."""

from layout import TILE_ORIGINS, TILE_SIZE, WINDOW_SIZE, window_place
from pointer import collapse_window, drag_window
from runner import check, run_cases
from session import Session

SCALE = 2
# xrandr --setmonitor arguments: name (a * makes it primary), geometry in pixels/millimetres,
# output. Both at about 109 dots per inch, so that Qt's scale comes from QT_SCALE_FACTOR alone.
# The primary one takes Xvfb's only output: left to itself, the output would count as a third
# monitor covering the whole screen, which no desktop of two monitors has, and through which Qt
# would find every place on the screen whatever the two monitors' areas.
PRIMARY = ("*LEFT", "1280/298x1200/279+0+0", "screen")
PRIMARY_SIZE = (1280, 1200)
SECOND = ("RIGHT", "2560/597x1440/336+1280+0", "none")
SECOND_LEFT, SECOND_WIDTH = 1280, 2560
# Each monitor just large enough for the window at scale 2 and for the place below: every
# screenshot reads the whole screen, which takes seconds on a loaded machine.
SCREEN = (SECOND_LEFT + SECOND_WIDTH, 1440)
# Where the window's top-left corner ends up on the second monitor, in device pixels: further in
# than half the monitor's width, and with the whole window on it.
TARGET = (SECOND_LEFT + 1320, 200)


def check_second_monitor(binary, window_manager):
    with Session(binary, window_manager=window_manager, screen=SCREEN,
                 game_env={"QT_SCALE_FACTOR": str(SCALE)}, scale=SCALE) as s:
        for monitor in (PRIMARY, SECOND):
            s.x("xrandr", "--setmonitor", *monitor)
        listed = s.x("xrandr", "--listmonitors")
        check("Monitors: 2" in listed and "*LEFT" in listed and "RIGHT" in listed,
              f"the monitors are not set up:\n{listed}")
        s.start_game()
        size = WINDOW_SIZE * SCALE
        check(TARGET[0] > SECOND_LEFT + SECOND_WIDTH // SCALE and
              TARGET[0] + size <= SCREEN[0] and TARGET[1] + size <= SCREEN[1],
              f"the target {TARGET} is not past half the second monitor's width with the whole "
              f"window on the screen")
        place = window_place(PRIMARY_SIZE, SCALE)
        check(s.geometry() == (*place, size, size),
              f"window at {s.geometry()}, expected {(*place, size, size)} on the primary monitor")

        # Pressed on the second tile of the second row, and dragged in one go onto the second
        # monitor, as a player would take it across.
        inside = (TILE_ORIGINS[1] + TILE_SIZE // 2) * SCALE
        drag_window(s, (inside, inside), (TARGET[0] - place[0], TARGET[1] - place[1]))
        s.settle_with_move()
        collapse_window(s, SCALE)


WINDOW_MANAGERS = [("without a window manager", False), ("under openbox", True)]

if __name__ == "__main__":
    run_cases([(f"second monitor at scale 2, {where}",
                lambda binary, window_manager=window_manager:
                    check_second_monitor(binary, window_manager))
               for where, window_manager in WINDOW_MANAGERS])

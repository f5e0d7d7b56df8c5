"""Placement on a desktop of two monitors whose primary one does not start at the left edge: a laptop's screen on the left, the primary external monitor on the right. The window opens on the primary monitor, centred across it and a quarter of its free height down, and the collapse closes it towards its own centre there."""

from layout import TILE_ORIGINS, TILE_SIZE, window_place
from runner import check, run_cases
from session import Session

SCREEN = (3926, 1440)
# xrandr --setmonitor arguments: name (a * makes it primary), geometry in pixels/millimetres.
MONITORS = [("LAPTOP", "1366/310x768/174+0+0"), ("*EXT", "2560/597x1440/336+1366+0")]
PRIMARY_LEFT, PRIMARY_TOP, PRIMARY_WIDTH, PRIMARY_HEIGHT = 1366, 0, 2560, 1440


def check_placement(binary, window_manager):
    with Session(binary, window_manager=window_manager, screen=SCREEN) as s:
        for name, geometry in MONITORS:
            s.x("xrandr", "--setmonitor", name, geometry, "none")
        listed = s.x("xrandr", "--listmonitors")
        check("*EXT" in listed, f"the external monitor is not the primary one:\n{listed}")
        s.start_game()
        across, down = window_place((PRIMARY_WIDTH, PRIMARY_HEIGHT))
        expected = (PRIMARY_LEFT + across, PRIMARY_TOP + down)
        place = s.geometry()[:2]
        check(place == expected,
              f"the window opened at {place}, expected {expected} on the primary monitor "
              f"({PRIMARY_WIDTH} x {PRIMARY_HEIGHT} at {PRIMARY_LEFT}, {PRIMARY_TOP})")
        s.settle_with_move()

        left, top, width, height = s.geometry()
        s.watch_geometry()
        s.xdotool("mousemove", left + TILE_ORIGINS[1] + TILE_SIZE // 2,
                  top + TILE_ORIGINS[1] + TILE_SIZE // 2)
        s.xdotool("click", 3)
        code = s.wait_game_exit("a right click on a tile")
        check(code == 0, f"the game exited with {code} after the collapse: {s.game_stderr()}")
        trail = s.geometry_trail()
        check(trail, "the collapse left no trace on the screen")
        last = trail[-1]
        check(last[0] == left and last[2] == width and last[3] <= 4 and
              2 * last[1] + last[3] == 2 * top + height,
              f"the collapse of the window at {(left, top, width, height)} ended at {last}, "
              f"not closed to its middle row")


if __name__ == "__main__":
    run_cases([
        ("primary monitor on the right, without a window manager",
         lambda binary: check_placement(binary, False)),
        ("primary monitor on the right, under openbox",
         lambda binary: check_placement(binary, True)),
    ])

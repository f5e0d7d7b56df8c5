"""The Windows build at 96, 144 and 192 dots per inch under Wine, which reports its LogPixels setting to a program that scales itself: the window, its tiles, their digits and its rounded corners all at the scaled size, a drag that moves the window exactly as far as the mouse went, and the collapse closing towards the window's centre, then exit code 0."""

import math

from layout import TILE_ORIGINS, TILE_SIZE, WINDOW_SIZE, window_place
from pointer import collapse_window, drag_window
from runner import check, log, run_cases
from screen import BACKGROUND, TEXT_BLUE, VALUE_OF_COLOUR
from session import Session
from wine import WineSession, wine

# Where Wine keeps the density it reports; per user, read by each program as it starts.
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
# The ellipse that rounds each corner, in logical pixels.
CORNER_SIZE = 9
# The tiles' bold face is 52 logical pixels high; a digit's ink is most of that.
CHARACTER_HEIGHT = 52
DIGIT_SHARE = (0.55, 1.0)
# Mouse travel in device pixels; the window manager's move follows the pointer pixel for pixel.
DRAGS = [(96, 48), (-150, -66)]
DRAG_STEPS = 6
SCREEN = (2560, 1600)  # room for the window at twice its size


def device(logical, dpi):
    """Logical pixels to device pixels, rounded half away from zero as Windows' MulDiv does."""
    return math.floor(logical * dpi / 96 + 0.5)


def corner_inset(row, size):
    """How many pixels an elliptic corner size pixels across cuts from a row (counted from the
    nearer edge), as the round-rectangle region cuts them."""
    a = b = size / 2
    dy = b - (row + 0.5)
    if dy <= 0:
        return 0
    return round(a - a * math.sqrt(max(0.0, 1 - dy * dy / (b * b))))


def check_tiles(s, image, dpi):
    """Each tile's device square is its colour edge to edge, with the background just outside;
    the digits of the tiles that hold a value are as tall as the scaled face makes them."""
    left, top = s.origin
    heights = []
    for row_top in TILE_ORIGINS:
        for col_left in TILE_ORIGINS:
            x0, y0 = device(col_left, dpi), device(row_top, dpi)
            size = device(TILE_SIZE, dpi)
            colour = image.pixel(left + x0, top + y0)
            value = VALUE_OF_COLOUR.get(colour)
            check(value is not None, f"no tile at the scaled place {(x0, y0)}: {colour}")
            for x, y in ((x0 + size - 1, y0), (x0, y0 + size - 1), (x0 + size - 1, y0 + size - 1)):
                check(image.pixel(left + x, top + y) == colour,
                      f"the tile at {(x0, y0)} is not {size} pixels wide and high: {(x, y)} "
                      f"shows {image.pixel(left + x, top + y)}")
            for x, y in ((x0 - 1, y0), (x0, y0 - 1), (x0 + size, y0), (x0, y0 + size)):
                check(image.pixel(left + x, top + y) == BACKGROUND,
                      f"the tile at {(x0, y0)} reaches beyond its {size} pixels at {(x, y)}")
            if value:
                ink = [y for y in range(y0, y0 + size) for x in range(x0, x0 + size)
                       if image.pixel(left + x, top + y) == TEXT_BLUE]
                check(ink, f"the tile at {(x0, y0)} holds {value} but shows no digits")
                heights.append(max(ink) - min(ink) + 1)
    low, high = (device(CHARACTER_HEIGHT * share, dpi) for share in DIGIT_SHARE)
    log(f"digit heights at {dpi} dpi: {heights}")
    check(heights and all(low <= h <= high for h in heights),
          f"digits {heights} pixels high at {dpi} dpi, expected {low} to {high}")


def check_corners(s, image, dpi):
    """Each corner's first rows are cut as deep as the scaled ellipse cuts them."""
    left, top, width, height = s.geometry()
    size = device(CORNER_SIZE, dpi)
    for corner_x, corner_y, step_x, step_y in ((0, 0, 1, 1), (width - 1, 0, -1, 1),
                                               (0, height - 1, 1, -1)):
        for row in range(size // 2):
            inset = corner_inset(row, size)
            y = top + corner_y + step_y * row
            # One pixel of leeway either side of the arc: the region's rounding is the system's.
            for column in range(max(inset - 1, 0)):
                x = left + corner_x + step_x * column
                check(image.pixel(x, y) == s.empty_screen.pixel(x, y),
                      f"at {dpi} dpi the corner at {(corner_x, corner_y)} is not cut at row "
                      f"{row}, column {column} (the arc cuts {inset})")
            x = left + corner_x + step_x * (inset + 1)
            check(image.pixel(x, y) == BACKGROUND,
                  f"at {dpi} dpi the corner at {(corner_x, corner_y)} is cut too deep at row "
                  f"{row}, column {inset + 1}")


def game_at(binary, wine_session, dpi, window_manager):
    """A session with the game started at the density, on the test's Wine server."""
    s = Session(binary, window_manager=window_manager, screen=SCREEN, scale=dpi / 96,
                game_env=wine_session.game_env())
    try:
        s.start_game()
        size = device(WINDOW_SIZE, dpi)
        place = window_place(SCREEN, dpi / 96)
        check(s.geometry() == (*place, size, size),
              f"at {dpi} dpi the window is at {s.geometry()}, expected {(*place, size, size)}")
    except BaseException:
        s.close()
        raise
    return s


def check_dpi(binary, wine_session, dpi):
    # Each program reads the density as it starts.
    wine(wine_session.env, "reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
         str(dpi), "/f")
    # Under a window manager, which moves the window on a drag as it does on Windows.
    with game_at(binary, wine_session, dpi, window_manager=True) as s:
        image = s.screenshot()
        check_tiles(s, image, dpi)
        check_corners(s, image, dpi)
        inside = device(TILE_ORIGINS[1] + TILE_SIZE // 2, dpi)
        for offset in DRAGS:
            drag_window(s, (inside, inside), offset, steps=DRAG_STEPS)
        s.settle_with_move()
    # Without one, whose notices of the window's changes would lag behind the collapse's steps:
    # the X server reports each step as it lands.
    with game_at(binary, wine_session, dpi, window_manager=False) as s:
        collapse_window(s, dpi / 96)


if __name__ == "__main__":
    # Wine's desktop on a screen of the session's own, large enough for the window at 192 dpi
    # (Wine takes the screen's size from the display its desktop started on). The shared session
    # cannot serve: its desktop keeps the size of its smaller screen, and a density set there
    # would reach every other program it runs.
    with WineSession(SCREEN) as wine_session:
        run_cases([(f"{dpi} dpi", lambda binary, dpi=dpi: check_dpi(binary, wine_session, dpi))
                   for dpi in (96, 144, 192)])

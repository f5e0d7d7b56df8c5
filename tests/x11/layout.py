"""The game's window as its form lays it out, and where the game places it: every place an end-to-end test looks at is worked out from these few values."""

import xvfb

TITLE = "Quillomar_2048"
# The end-of-game question's title.
QUESTION_TITLE = "温馨提示!"
WINDOW_SIZE = 592
TILE_SIZE = 128
TILE_GAP = 10
# The hidden template tile stands at (16, 16); the grid puts the first tile one gap further in.
TEMPLATE_PLACE = 16
FIRST_TILE_OFFSET = TEMPLATE_PLACE + TILE_GAP
# Left edges of the columns, which are also the top edges of the rows, in the window.
TILE_ORIGINS = tuple(FIRST_TILE_OFFSET + (TILE_SIZE + TILE_GAP) * i for i in range(4))

# The window is placed centred across and a quarter of the free height down.
HORIZONTAL_DIVISOR = 2
VERTICAL_DIVISOR = 4


def share_of_free_space(screen, window, divisor):
    """The game's share of the room the window leaves on the screen, truncated toward zero as
    the game does (so a window wider than the screen gets -6, not -7)."""
    return int((screen - window) / divisor)


def window_place(screen, scale=1, area=None):
    """(left, top) in device pixels where the game places its window on a screen of the given
    size in device pixels; at a display scale other than 1 the game counts in logical pixels.
    area: the (left, top, width, height) that panels leave free, the whole screen if None. A
    window larger than the area starts at its edge, never above or left of it."""
    left, top, width, height = area or (0, 0, *screen)
    width, height = width / scale, height / scale
    return (left + round(max(0, share_of_free_space(width, WINDOW_SIZE, HORIZONTAL_DIVISOR))
                         * scale),
            top + round(max(0, share_of_free_space(height, WINDOW_SIZE, VERTICAL_DIVISOR))
                        * scale))


SCREEN_WIDTH, SCREEN_HEIGHT = xvfb.SCREEN
# Where the window opens on the tests' usual screen.
WINDOW_LEFT, WINDOW_TOP = window_place(xvfb.SCREEN)

"""The first picture the player sees: the 4 x 4 grid of tiles on the background, two starting tiles, the template tile nowhere, and the window's cut-off corners."""

from layout import TILE_ORIGINS, TILE_SIZE, WINDOW_SIZE
from rules import format_board
from runner import check, run_cases
from screen import BACKGROUND, EMPTY, TEXT_BLUE, TILE_COLOURS
from session import Session

# The rounded corners clip a few pixels at each corner; the background is checked outside them.
CORNER = 6
# Inside this margin of a tile no value text reaches: the tile's own colour only.
TEXT_FREE_MARGIN = 16
# How far the middle of a value's ink may lie from the middle of its tile. A value drawn at the
# left or top, or a tile off its place, is tens of pixels off.
CENTRE_TOLERANCE_X = 6
CENTRE_TOLERANCE_Y = 14


def tile_at(x, y):
    """(row, column) of the tile under client pixel (x, y), or None over the background."""
    row = col = None
    for i, origin in enumerate(TILE_ORIGINS):
        if origin <= x < origin + TILE_SIZE:
            col = i
        if origin <= y < origin + TILE_SIZE:
            row = i
    return None if row is None or col is None else (row, col)


def in_rounded_corner(x, y):
    last = WINDOW_SIZE - 1
    return min(x, last - x) < CORNER and min(y, last - y) < CORNER


def first_frame(binary):
    with Session(binary) as s:
        s.start_game()
        image = s.screenshot()
        left, top, _, _ = s.geometry()

        def px(x, y):
            return image.pixel(left + x, top + y)

        # Everything that is not a tile is the background: the margins, the 10-pixel gaps, the
        # strips where the hidden template tile would stick out beside the first tile, and the
        # two buttons the background hides.
        wrong = [(x, y, px(x, y)) for y in range(WINDOW_SIZE) for x in range(WINDOW_SIZE)
                 if tile_at(x, y) is None and not in_rounded_corner(x, y)
                 and px(x, y) != BACKGROUND]
        check(not wrong, f"{len(wrong)} background pixels are not {BACKGROUND}, "
                         f"first (x, y, colour): {wrong[:5]}")

        board = [[None] * 4 for _ in range(4)]
        for r, row_top in enumerate(TILE_ORIGINS):
            for c, col_left in enumerate(TILE_ORIGINS):
                name = f"tile row {r + 1} column {c + 1}"
                colour = px(col_left, row_top)
                value = next((v for v, rgb in TILE_COLOURS.items() if rgb == colour), None)
                check(value is not None, f"{name} has the colour {colour}, none of a tile")
                board[r][c] = value
                # The whole square, corners and edges included, is the tile's colour except
                # for the text in its middle.
                ink = []
                for y in range(TILE_SIZE):
                    for x in range(TILE_SIZE):
                        p = px(col_left + x, row_top + y)
                        if p == colour:
                            continue
                        inner = TEXT_FREE_MARGIN <= min(x, y, TILE_SIZE - 1 - x, TILE_SIZE - 1 - y)
                        check(inner, f"{name}: pixel ({x}, {y}) is {p}, not the tile's {colour}")
                        ink.append((x, y, p))
                if value == 0:
                    check(not ink, f"{name} is empty but shows something: {ink[:5]}")
                    continue
                check(any(p == TEXT_BLUE for _, _, p in ink),
                      f"{name} holds {value} but shows no text in {TEXT_BLUE}")
                xs = [x for x, _, _ in ink]
                ys = [y for _, y, _ in ink]
                mid_x, mid_y = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
                check(abs(mid_x - (TILE_SIZE - 1) / 2) <= CENTRE_TOLERANCE_X
                      and abs(mid_y - (TILE_SIZE - 1) / 2) <= CENTRE_TOLERANCE_Y,
                      f"{name}: its text is not centred, its ink spans x {min(xs)}..{max(xs)}, "
                      f"y {min(ys)}..{max(ys)}")

        values = sorted(v for row in board for v in row if v)
        check(len(values) == 2 and set(values) <= {2, 4},
              f"the first board should hold two tiles of 2 or 4:\n{format_board(board)}")
        check(sum(row.count(0) for row in board) == 14,
              f"the other 14 tiles should be empty ({EMPTY}):\n{format_board(board)}")


def window_shape(binary):
    with Session(binary) as s:
        s.start_game()
        image = s.screenshot()
        left, top, _, _ = s.geometry()
        last = WINDOW_SIZE - 1
        # Three corners are cut off by the rounding: they show what lies beneath the window.
        # (The bottom-right corner pixel lies on the rounding's edge and is not checked.)
        for x, y in ((0, 0), (last, 0), (0, last)):
            beneath = s.empty_screen.pixel(left + x, top + y)
            check(beneath != BACKGROUND, "the screen beneath looks like the background already")
            shown = image.pixel(left + x, top + y)
            check(shown == beneath,
                  f"corner pixel ({x}, {y}) shows {shown}, not the screen beneath ({beneath})")
        # The middle of each edge belongs to the window.
        for x, y in ((WINDOW_SIZE // 2, 0), (0, WINDOW_SIZE // 2), (last, WINDOW_SIZE // 2),
                     (WINDOW_SIZE // 2, last), (CORNER, CORNER)):
            shown = image.pixel(left + x, top + y)
            check(shown == BACKGROUND, f"edge pixel ({x}, {y}) shows {shown}, not {BACKGROUND}")


if __name__ == "__main__":
    run_cases([
        ("first frame: tiles, background, two starting tiles", first_frame),
        ("window shape: cut-off corners", window_shape),
    ])

"""Reading the screen: a screenshot decoded, the colours the game paints, and the board read back from the tiles' colours."""

from layout import TILE_ORIGINS
from runner import check

BACKGROUND = (194, 184, 169)
TEXT_BLUE = (0, 136, 255)

# Tile value -> background colour; 0 is an empty cell.
TILE_COLOURS = {
    0: (204, 192, 178),
    2: (238, 228, 218),
    4: (236, 224, 200),
    8: (242, 177, 121),
    16: (245, 149, 99),
    32: (245, 124, 95),
    64: (246, 93, 59),
    128: (237, 206, 113),
    256: (237, 204, 97),
    512: (237, 200, 80),
    1024: (237, 197, 63),
    2048: (237, 194, 46),
}
VALUE_OF_COLOUR = {colour: value for value, colour in TILE_COLOURS.items()}
EMPTY = TILE_COLOURS[0]
LAST_TABLE_VALUE = max(TILE_COLOURS)
# Every tile above the table's last value has this one colour.
BEYOND_TABLE = (48, 46, 40)


class AboveTable(int):
    """A tile above the colour table's last value, read from its colour alone: which power of
    two it is cannot be told, so it equals every value above the table's last. A board read
    from the screen then still compares with the board the move rules expect, and prints the
    tile as what is known of it."""

    def __new__(cls):
        return super().__new__(cls, 2 * LAST_TABLE_VALUE)

    def __eq__(self, other):
        return isinstance(other, int) and int(other) > LAST_TABLE_VALUE

    def __ne__(self, other):
        return not self == other

    __hash__ = int.__hash__

    def __str__(self):
        return f">{LAST_TABLE_VALUE}"

    __repr__ = __str__

    def __format__(self, format_spec):
        return format(str(self), format_spec)


def value_of(colour):
    """The value of a tile of this background colour; None for a colour no tile has."""
    if colour == BEYOND_TABLE:
        return AboveTable()
    return VALUE_OF_COLOUR.get(colour)

# Points inside a tile, relative to its top-left corner, that the centred value text never
# reaches: the tile's colour is read there.
TILE_PROBES = ((3, 3), (124, 3), (3, 124), (124, 124), (64, 3), (64, 124), (3, 64), (124, 64))


class Image:
    """A screenshot of the root window, read from ImageMagick's binary PPM output."""

    def __init__(self, data):
        # P6 header: magic, width, height, maximum value, each followed by white space.
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        check(fields[0] == b"P6" and fields[3] == b"255", f"unexpected screenshot header {fields}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]
        check(len(self.pixels) >= self.width * self.height * 3, "screenshot is truncated")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


def read_board(image, origin, scale=1):
    """The board as values, board[row][col] with row 0 at the top, read from the tile colours of
    the window whose top-left corner is at origin; None if a tile is in no colour of the table or
    is not one colour all round (a frame caught half drawn). A tile above the table reads as
    AboveTable."""
    left, top = origin
    board = []
    for row_top in TILE_ORIGINS:
        row = []
        for col_left in TILE_ORIGINS:
            colours = {image.pixel(left + int((col_left + dx) * scale),
                                   top + int((row_top + dy) * scale))
                       for dx, dy in TILE_PROBES}
            if len(colours) != 1:
                return None
            value = value_of(colours.pop())
            if value is None:
                return None
            row.append(value)
        board.append(row)
    return board


def describe_tiles(image, origin, scale=1):
    """What each tile shows, row by row, for a board that could not be read: its value, or the
    colours found at its probes."""
    left, top = origin
    rows = []
    for row_top in TILE_ORIGINS:
        cells = []
        for col_left in TILE_ORIGINS:
            colours = sorted({image.pixel(left + int((col_left + dx) * scale),
                                          top + int((row_top + dy) * scale))
                              for dx, dy in TILE_PROBES})
            if len(colours) == 1 and value_of(colours[0]) is not None:
                cells.append(str(value_of(colours[0])))
            else:
                cells.append("/".join("#%02x%02x%02x" % c for c in colours))
        rows.append(" ".join(cells))
    return "\n".join(rows)

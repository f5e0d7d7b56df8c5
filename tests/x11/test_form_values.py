"""The screen model the end-to-end tests read the game by (layout.py, screen.py) holds the values the game itself builds its window and paints its tiles with, as form_values prints them, and reads back a board painted in the game's own colours, a tile beyond the colour table included."""

import json
import os
import subprocess

import layout
import screen
from rules import format_board
from runner import check, run_cases

PREFIX = "form values: "


def game_values(program):
    """What form_values printed, as a dict; it runs on Qt's offscreen platform."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=50)
    check(result.returncode == 0,
          f"{program} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    lines = [line for line in result.stdout.splitlines() if line.startswith(PREFIX)]
    check(len(lines) == 1, f"{program} printed no line of values:\n{result.stdout}")
    return json.loads(lines[0][len(PREFIX):])


def table(values):
    return {int(value): tuple(rgb) for value, rgb in values["tileColours"].items()}


# (what, the screen model's value, the game's value from what form_values printed)
CASES = [
    ("the window's title", layout.TITLE, lambda v: v["caption"]),
    ("the window's width", layout.WINDOW_SIZE, lambda v: v["windowWidth"]),
    ("the window's height", layout.WINDOW_SIZE, lambda v: v["windowHeight"]),
    ("the template's left", layout.TEMPLATE_PLACE, lambda v: v["templateLeft"]),
    ("the template's top", layout.TEMPLATE_PLACE, lambda v: v["templateTop"]),
    ("a tile's width", layout.TILE_SIZE, lambda v: v["tileWidth"]),
    ("a tile's height", layout.TILE_SIZE, lambda v: v["tileHeight"]),
    ("the columns' left edges", layout.TILE_ORIGINS, lambda v: tuple(v["columnLefts"])),
    ("the rows' top edges", layout.TILE_ORIGINS, lambda v: tuple(v["rowTops"])),
    ("the board's background", screen.BACKGROUND, lambda v: tuple(v["background"])),
    ("the tiles' text colour", screen.TEXT_BLUE, lambda v: tuple(v["text"])),
    ("the colour table", screen.TILE_COLOURS, table),
    ("the table's last value", screen.LAST_TABLE_VALUE, lambda v: v["lastTableEntry"]),
    ("the colour of tiles beyond the table", screen.BEYOND_TABLE,
     lambda v: tuple(v["beyondTable"])),
]


def painted(values, board):
    """A screenshot-like image of the window with each tile in the game's colour for its value;
    a value above the table's last in the colour the game gives such tiles."""
    size = values["windowWidth"]
    colours = table(values)
    pixels = bytearray(bytes(values["background"]) * size * size)
    for r, top in enumerate(values["rowTops"]):
        for c, left in enumerate(values["columnLefts"]):
            value = board[r][c]
            colour = bytes(colours[value] if value in colours else values["beyondTable"])
            for y in range(top, top + values["tileHeight"]):
                at = (y * size + left) * 3
                pixels[at:at + values["tileWidth"] * 3] = colour * values["tileWidth"]
    return screen.Image(b"P6\n%d %d\n255\n" % (size, size) + bytes(pixels))


def check_all(program):
    values = game_values(program)
    wrong = [f"{what}: the tests hold {ours}, the game has {game(values)}"
             for what, ours, game in CASES if ours != game(values)]
    check(not wrong, "the screen model differs from the game:\n" + "\n".join(wrong))


def check_reading(program):
    """Every value of the table and two above it read back as themselves; those above the table
    as values above it."""
    values = game_values(program)
    listed = sorted(table(values)) + [2 * values["lastTableEntry"], 8 * values["lastTableEntry"]]
    flat = (listed + [2] * 16)[:16]
    board = [flat[i:i + 4] for i in range(0, 16, 4)]
    read = screen.read_board(painted(values, board), (0, 0))
    check(read == board, f"a board in the game's colours read back as\n{format_board(read)}\n"
                         f"not as\n{format_board(board)}")
    above = [v for row in read for v in row if isinstance(v, screen.AboveTable)]
    check(len(above) == 2, f"{len(above)} tiles read as above the table, expected 2")


if __name__ == "__main__":
    run_cases([("the screen model matches the game", check_all),
               ("a board in the game's colours reads back", check_reading)])

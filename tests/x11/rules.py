"""The game's move keys and its move rules as a model: what the board must show after a move, whether the game is lost, and whether a new tile appeared as it should."""

# The keys that move the tiles, with the move each makes: the arrows and W, A, S, D.
MOVE_KEYS = [
    ("Left", "left"), ("Right", "right"), ("Up", "up"), ("Down", "down"),
    ("a", "left"), ("d", "right"), ("w", "up"), ("s", "down"),
]


def merge_line(line):
    """Packs a line towards its position 1, merging equal neighbours greedily from position 1; a
    merged value does not merge again."""
    values = [v for v in line if v]
    out = []
    i = 0
    while i < len(values):
        if i + 1 < len(values) and values[i] == values[i + 1]:
            out.append(values[i] * 2)
            i += 2
        else:
            out.append(values[i])
            i += 1
    return out


def move(board, direction):
    """The board after a move, before the new tile. board[row][col], row 0 at the top.

    Down and right still pair the tiles from the top or left end and then push the result to the
    far end: a column 2, 2, 2, empty becomes empty, empty, 4, 2 on a down move."""
    result = [[0] * 4 for _ in range(4)]
    for k in range(4):
        if direction in ("up", "down"):
            line = [board[r][k] for r in range(4)]
        else:
            line = [board[k][c] for c in range(4)]
        merged = merge_line(line)
        if direction in ("down", "right"):
            merged = [0] * (4 - len(merged)) + merged
        else:
            merged = merged + [0] * (4 - len(merged))
        for p in range(4):
            if direction in ("up", "down"):
                result[p][k] = merged[p]
            else:
                result[k][p] = merged[p]
    return result


def is_lost(board):
    """True when the game would ask the lost question: full, no 2048, no equal neighbours."""
    for r in range(4):
        for c in range(4):
            v = board[r][c]
            if v == 0 or v == 2048:
                return False
            if r < 3 and board[r + 1][c] == v or c < 3 and board[r][c + 1] == v:
                return False
    return True


def spawn_error(before, after):
    """Why `after` is not `before` plus exactly one new 2 or 4 in an empty cell; None if it is."""
    new = [(r, c) for r in range(4) for c in range(4) if before[r][c] != after[r][c]]
    if len(new) != 1:
        return f"{len(new)} cells differ from the moved board, expected exactly one new tile"
    r, c = new[0]
    if before[r][c] != 0:
        return f"cell row {r + 1} column {c + 1} held {before[r][c]} and changed"
    if after[r][c] not in (2, 4):
        return f"new tile at row {r + 1} column {c + 1} is {after[r][c]}, not 2 or 4"
    return None


def format_board(board):
    if board is None:
        return "    (no board read)"
    return "\n".join("    " + " ".join(f"{v or '.':>5}" for v in row) for row in board)


def count_tiles(board):
    return sum(1 for row in board for v in row if v)

"""Quick double taps: the same move key pressed twice back to back, 1 ms apart, as remote desktops, macros and on-screen keyboards send them, moves twice. Neither release may be taken for the key repeat of a key still held."""

from rules import format_board, move, spawn_error
from runner import TestFailure, log, run_cases
from session import Session

KEYS = [("Left", "left"), ("Up", "up"), ("Right", "right"), ("Down", "down"), ("a", "left"),
        ("w", "up"), ("d", "right"), ("s", "down")]
# Enough double taps that a release lost one time in eight shows almost surely.
DOUBLE_TAPS = 48
# Each move fills at most one cell: with this many empty, two moves cannot end the game, whose end
# box would hide the board.
ROOM = 4


def after_one_move(board, direction):
    """Every board one move (which must change something) and its new tile can leave."""
    moved = move(board, direction)
    return [[[value if (r, c) != (row, col) else tile for c, value in enumerate(line)]
             for r, line in enumerate(moved)]
            for row in range(4) for col in range(4) if moved[row][col] == 0
            for tile in (2, 4)]


def empty_cells(board):
    return sum(row.count(0) for row in board)


def double_tap_outcome(before, direction, shown):
    """'two' if the board shows two moves (or one, where the second could move nothing), 'one'
    if it shows one move and the second was lost, None if it shows neither yet."""
    if shown is None:
        return None
    for first in after_one_move(before, direction):
        if move(first, direction) == first:
            if shown == first:
                return "two"
        elif spawn_error(move(first, direction), shown) is None:
            return "two"
    if spawn_error(move(before, direction), shown) is None:
        return "one"
    return None


def double_taps(binary):
    taps = 0
    told = 0
    while taps < DOUBLE_TAPS:
        with Session(binary) as s:
            s.start_game()
            while taps < DOUBLE_TAPS and empty_cells(s.board) >= ROOM:
                key, direction = next(
                    (k, d) for k, d in KEYS[taps % len(KEYS):] + KEYS
                    if move(s.board, d) != s.board)
                before = s.board
                s.xdotool("key", "--delay", 1, key, key)
                taps += 1
                seen = []

                def two_moves():
                    board = s.read_stable_board()
                    seen.append(board)
                    return board if double_tap_outcome(before, direction, board) == "two" \
                        else None

                try:
                    s.board = s.wait_for(two_moves, "")
                except TestFailure:
                    last = next((b for b in reversed(seen) if b is not None), None)
                    outcome = double_tap_outcome(before, direction, last)
                    raise TestFailure(
                        f"double tap {taps} of {key} ({direction}) "
                        f"{'moved once' if outcome == 'one' else 'showed neither one nor two moves'}"
                        f"\nbefore:\n{format_board(before)}\nshown:\n{format_board(last)}"
                    ) from None
                # The outcome told where the board shown could not be one move's.
                if spawn_error(move(before, direction), s.board) is not None:
                    told += 1
            log(f"{taps} double taps done, {empty_cells(s.board)} cells left empty")
    log(f"{told} of {taps} double taps showed two moves where one would have shown otherwise")


if __name__ == "__main__":
    run_cases([("double taps", double_taps)])

"""Playing with the keyboard through the X server: each move key slides and merges the board as 2048 does and adds one new tile when anything moved."""

import os
import random

from rules import MOVE_KEYS, count_tiles, format_board, is_lost, move
from runner import check, log, run_cases, seed_from_env
from session import Session

# Held modifiers change nothing about a move; Shift turns the letters into capitals.
MODIFIERS = ["shift", "ctrl", "alt"]
# Each key is read back from a screenshot; under Wine that is slow enough to play fewer.
RANDOM_KEYS = int(os.environ.get("QUILLOMAR_SCREEN_KEYS", "40"))


def pairs_from_far_end(board, direction):
    """The move as a game that pairs tiles from the edge they gather at would make it."""
    flip = {"down": "up", "right": "left"}[direction]
    mirrored = [list(reversed(row)) for row in board] if direction == "right" else board[::-1]
    result = move(mirrored, flip)
    return [list(reversed(row)) for row in result] if direction == "right" else result[::-1]


def where_pairing_shows(board):
    """The down or right moves whose result depends on which end the pairs are formed from: a
    line with three equal tiles in a row."""
    return [d for d in ("down", "right") if move(board, d) != pairs_from_far_end(board, d)]


def answer(s, key, what):
    """Answers the end-of-game question with the key and waits until it has closed."""
    s.key(key)
    s.wait_for(lambda: not s.questions(), f"{key} did not answer the question {what}")


def expect_move_or_end(s, key, direction):
    """Sends a move key and checks the board as expect_move() does. Where the move leaves one
    cell empty, the new tile may leave no move, and the game then asks whether to play again
    over the board: the question is answered No, which keeps the board, and only then is the
    board read, lost."""
    before = s.board
    moved = move(before, direction)
    s.key(key)
    if moved == before or count_tiles(moved) != 15:
        return s.expect_moved(direction, key)
    shown = s.expect_moved(direction, key, unless=s.questions)
    if shown is not None:
        if not is_lost(shown):
            return shown
        s.wait_for(s.questions, "the board is lost and no question came\n" + format_board(shown))
    answer(s, "n", f"after the move {direction}")
    s.board = before
    after = s.expect_moved(direction, key)
    check(is_lost(after), f"the game asked to play again over a board that has a move:\n"
                          f"{format_board(after)}")
    return after


def new_game_after_loss(s):
    """On a lost board a move key asks again; Yes starts a new game of two tiles."""
    s.key("Left")
    s.wait_for(s.questions, "a move key on the lost board asked nothing")
    answer(s, "Return", "on the lost board")
    s.board = s.wait_for(lambda: (lambda b: b if b and count_tiles(b) == 2 else None)(
        s.read_stable_board()), "Yes did not start a new game")


def random_moves(binary):
    # The seed fixes the keys chosen; where the game puts its new tiles is its own choice, so a
    # replay presses the same keys on boards that may differ.
    rng = random.Random(seed_from_env())
    pairing_checked = 0
    with Session(binary) as s:
        s.start_game()
        for i in range(RANDOM_KEYS):
            key, direction = rng.choice(MOVE_KEYS)
            # Three equal tiles in a line are rare; when they come up, usually move so that the
            # pairs must be formed from the top or left although the tiles gather at the other end.
            showing = where_pairing_shows(s.board)
            if showing and rng.random() < 0.7:
                direction = rng.choice(showing)
                key = rng.choice([k for k, d in MOVE_KEYS if d == direction])
                pairing_checked += 1
            if rng.random() < 0.2:
                key = f"{rng.choice(MODIFIERS)}+{key}"
            expect_move_or_end(s, key, direction)
            if is_lost(s.board):
                log(f"board lost after {i + 1} keys, playing on in a new game:\n"
                    f"{format_board(s.board)}")
                new_game_after_loss(s)
    log(f"{pairing_checked} moves had three equal tiles in a line")


def every_move_key(binary):
    # Each of the eight keys once, without modifiers.
    with Session(binary) as s:
        s.start_game()
        for key, direction in MOVE_KEYS:
            s.expect_move(key, direction)


if __name__ == "__main__":
    run_cases([
        ("every move key", every_move_key),
        ("random moves", random_moves),
    ])

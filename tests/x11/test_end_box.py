"""The end-of-game question keeps the keyboard while it is open: a click on the board beneath it, with either button, or a drag from its margin, neither ends the game nor leaves the keys with the blocked board. Once answered, the keyboard goes back to the board, wherever the pointer is. Without a window manager and under openbox, on both builds."""

import random
import time

from layout import TILE_ORIGINS, TILE_SIZE
from runner import TestFailure, check, run_cases, seed_from_env
from session import Session

MOVE_KEYS = ["Up", "Down", "Left", "Right"]
# Each burst adds at most four tiles, and the question ends the bursts within a few hundred.
BURSTS = 400


def ids(windows):
    return ", ".join(f"{window:#x}" for window in windows) or "gone"


def play_until_asked(s, rng):
    """Random moves until the board is lost and the question stands over it."""
    for _ in range(BURSTS):
        s.xdotool("key", "--delay", "10", *(rng.choice(MOVE_KEYS) for _ in range(4)))
        if s.questions():
            return
    raise TestFailure(f"no question after {BURSTS * 4} moves")


def question_keeps_keyboard(s, what):
    """Waits until the open question holds the X keyboard focus. Where keys go by the pointer
    there is no focus to wait for, and the key that follows tells."""
    if s.keys_by_pointer:
        return
    try:
        s.wait_for(lambda: s.focus() in s.questions(), "")
    except TestFailure:
        raise TestFailure(f"after {what} the keyboard focus is on {s.focus():#x}, not on the "
                          f"question {ids(s.questions())}, over the game's {s.window:#x}") from None


def answer(s, key, what):
    """Answers the question with the key; the keyboard then goes back to the board."""
    s.key(key)
    try:
        s.wait_for(lambda: not s.questions(), "")
    except TestFailure:
        raise TestFailure(f"after {what}, {key} did not answer the question {ids(s.questions())} over "
                          f"the game's {s.window:#x}") from None
    if not s.keys_by_pointer:
        try:
            s.wait_for(lambda: s.focus() == s.window, "")
        except TestFailure:
            s.check_focus(f"the question answered with {key} after {what}")


def point_at_tile(s):
    """The pointer on the top-left tile, which the question does not cover."""
    x, y = s.origin
    s.xdotool("mousemove", x + TILE_ORIGINS[0] + TILE_SIZE // 2,
              y + TILE_ORIGINS[0] + TILE_SIZE // 2)


def click_tile(s, button):
    point_at_tile(s)
    s.xdotool("click", button)


def drag_margin(s):
    x, y = s.origin[0] + 8, s.origin[1] + 300
    s.xdotool("mousemove", x, y)
    s.xdotool("mousedown", 1)
    for step in range(1, 5):
        s.xdotool("mousemove", x + 15 * step, y + 10 * step)
        time.sleep(0.03)
    s.xdotool("mouseup", 1)


# (what, action, uses the left button)
ACTIONS = [
    ("a left click on a tile", lambda s: click_tile(s, 1), True),
    ("a right click on a tile", lambda s: click_tile(s, 3), False),
    ("a left drag from the margin", drag_margin, True),
]


def keeps_keyboard(window_manager):
    def case(binary):
        rng = random.Random(seed_from_env())
        with Session(binary, window_manager=window_manager) as s:
            s.start_game()
            play_until_asked(s, rng)
            question_keeps_keyboard(s, "the question opened")
            for what, action, left in ACTIONS:
                if left and s.keys_by_pointer:
                    # As in the random play: Wine 8 with no window manager runs a left press's
                    # move itself, and may end the game with an X error of its own.
                    continue
                action(s)
                time.sleep(0.3)
                check(s.game_running(), f"the game ended after {what} with the question open: "
                      f"{s.game_stderr()}")
                check(s.questions(), f"the question closed after {what}")
                question_keeps_keyboard(s, what)
                # N answers No: the lost board stays, and a move key asks again.
                answer(s, "n", what)
                if s.keys_by_pointer:
                    point_at_tile(s)
                else:
                    s.xdotool("mousemove", 5, 5)  # off the window: the key goes by the focus
                s.key("Left")
                s.wait_for(lambda: s.questions(), "a move key on the lost board asked nothing")
                question_keeps_keyboard(s, "a move key on the lost board")
            answer(s, "Return", "the last question")
    return case


if __name__ == "__main__":
    run_cases([
        ("the question keeps the keyboard, without a window manager", keeps_keyboard(False)),
        ("the question keeps the keyboard, under openbox", keeps_keyboard(True)),
    ])

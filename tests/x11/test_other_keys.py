"""Keys that are not moves do nothing: no move, no new tile, the window stays open and keeps the keyboard focus."""

from runner import run_cases
from session import Session

NOT_MOVES = ("space", "Return", "KP_Enter", "Escape", "Tab", "5", "x", "F1")


def keys_that_are_not_moves(binary):
    with Session(binary) as s:
        s.start_game()
        for key in NOT_MOVES:
            s.key(key)
            s.expect_unchanged(f"the key {key}")
            # The next move must act on the unchanged board: this also shows that the key neither
            # moved anything late nor took the keyboard focus away from the window.
            s.settle_with_move()
        s.check_focus("after keys that are not moves")


if __name__ == "__main__":
    run_cases([("keys that are not moves", keys_that_are_not_moves)])

"""W, A, S and D by their place on the keyboard: with a Cyrillic layout active (ru, then us), the keys that carry W, A, S and D on a US keyboard move the tiles as those letters do, and the arrows still work."""

from rules import move
from runner import check, run_cases
from session import Session

# The Cyrillic letters on the W, A, S and D keys of the Russian layout, and the move each makes.
PLACED_KEYS = [
    ("Cyrillic_tse", "up"),     # the W key
    ("Cyrillic_ef", "left"),    # the A key
    ("Cyrillic_yeru", "down"),  # the S key
    ("Cyrillic_ve", "right"),   # the D key
]
ARROWS = [("Left", "left"), ("Up", "up"), ("Right", "right"), ("Down", "down")]
ROUNDS = 3


def wasd_under_cyrillic_layout(binary):
    with Session(binary) as s:
        s.x("setxkbmap", "-layout", "ru,us")
        # The first group, Russian, is the active one: the W key types a Cyrillic letter.
        keymap = s.x("xmodmap", "-pke")
        check(any(line.split("=")[0].split() == ["keycode", "25"] and
                  line.split("=")[1].split()[:1] == ["Cyrillic_tse"]
                  for line in keymap.splitlines() if "=" in line),
              "the W key does not type a Cyrillic letter in the active group")
        s.start_game()
        for _ in range(ROUNDS):
            for keys in (PLACED_KEYS, ARROWS):
                for key, direction in keys:
                    if move(s.board, direction) != s.board:
                        s.expect_move(key, direction)
        # A key that moves nothing changes nothing, under this layout too.
        for key, direction in PLACED_KEYS + ARROWS:
            if move(s.board, direction) == s.board:
                s.expect_move(key, direction)


if __name__ == "__main__":
    run_cases([("W, A, S, D with the Cyrillic group active", wasd_under_cyrillic_layout)])

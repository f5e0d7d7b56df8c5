"""Random play against the real game, with and without a window manager: a seeded stream of keys (moves, other keys, with modifiers), left clicks, double clicks, drags, right clicks on the background (during a drag too), and right presses released off tiles or begun off them; none of these ends the game. Every right click on a tile then folds the window to its centre and ends the game with exit code 0. QUILLOMAR_X11_SEED replays a run; QUILLOMAR_FUZZ_ROUNDS and QUILLOMAR_FUZZ_EVENTS make it a soak."""

import contextlib
import os
import random
import sys
import time

import xvfb
from layout import TILE_ORIGINS, TILE_SIZE, WINDOW_SIZE
from runner import TestFailure, check, log, run_cases, seed_from_env
from session import Session
from wine import WineSession

# A game started afresh per round, each with up to this many events before its right click.
ROUNDS = int(os.environ.get("QUILLOMAR_FUZZ_ROUNDS", "3"))
EVENTS = int(os.environ.get("QUILLOMAR_FUZZ_EVENTS", "25"))
# Far above the few hundred milliseconds a collapse takes, even on a loaded machine under Wine:
# a game still running after this long after a right click on a tile is stuck.
EXIT_LIMIT = 60.0

MOVE_KEYS = ["Up", "Down", "Left", "Right", "w", "a", "s", "d", "W", "A", "S", "D", "shift+Up",
             "ctrl+Left", "shift+d", "ctrl+w"]
OTHER_KEYS = ["space", "Return", "Escape", "Tab", "1", "0", "x", "q", "y", "n", "F2", "BackSpace",
              "Home", "shift+Tab", "ctrl+x"]
# Points in the window that are not on a tile: where four tiles meet, and the margin.
GAPS = [(TILE_ORIGINS[1] - 5, TILE_ORIGINS[1] - 5), (TILE_ORIGINS[3] - 5, 300), (8, 300),
        (300, 8), (WINDOW_SIZE - 6, WINDOW_SIZE - 6)]


def tile_point(rng, tile=None):
    """A random point on a tile (a random one unless given), in the window's pixels, kept a few
    pixels inside its edges."""
    column, row = tile or (rng.randrange(4), rng.randrange(4))
    return (TILE_ORIGINS[column] + rng.randrange(4, TILE_SIZE - 4),
            TILE_ORIGINS[row] + rng.randrange(4, TILE_SIZE - 4))


def any_point(rng):
    return rng.choice([tile_point(rng), rng.choice(GAPS)])


class Fuzz:
    """One game under a stream of random events; `events` keeps what was sent, for the report."""

    def __init__(self, s, rng):
        self.s = s
        self.rng = rng
        self.events = []

    def note(self, text):
        self.events.append(text)

    def history(self):
        return "events sent, oldest first:\n  " + "\n  ".join(self.events[-40:])

    def fail(self, message):
        raise TestFailure(f"{message}: {self.s.game_stderr()}\n{self.history()}")

    def place(self):
        """The window's top-left corner and size on the screen, now."""
        return self.s.geometry()

    def screen_point(self, point):
        left, top = self.place()[:2]
        return left + point[0], top + point[1]

    def pointer(self, point):
        """Moves the pointer to the point of the window, or as near as the screen allows."""
        x, y = self.screen_point(point)
        self.s.xdotool("mousemove", min(max(x, 0), xvfb.SCREEN[0] - 1),
                       min(max(y, 0), xvfb.SCREEN[1] - 1))

    def box_open(self):
        return bool(self.s.questions())

    # -- events that never end the game ---------------------------------------------------------

    def key(self):
        name = self.rng.choice(MOVE_KEYS if self.rng.random() < 0.6 else OTHER_KEYS)
        self.note(f"key {name}")
        self.s.key(name)

    def left_click(self):
        point = any_point(self.rng)
        repeat = self.rng.choice([1, 1, 2])
        self.note(f"left click x{repeat} at {point}")
        self.pointer(point)
        self.s.xdotool("click", "--repeat", repeat, "--delay", 80, 1)

    def drag_offset(self):
        """A random offset that keeps the whole window on the screen."""
        left, top, width, height = self.place()
        screen_width, screen_height = xvfb.SCREEN
        return (self.rng.randint(-min(left, 200), min(screen_width - left - width, 200)),
                self.rng.randint(-min(top, 200), min(screen_height - top - height, 200)))

    def drag(self):
        point = any_point(self.rng)
        offset = self.drag_offset()
        self.note(f"left drag from {point} by {offset}")
        self.pointer(point)
        x, y = self.screen_point(point)
        self.s.xdotool("mousedown", 1)
        for step in range(1, 5):
            self.s.xdotool("mousemove", x + offset[0] * step // 4, y + offset[1] * step // 4)
            time.sleep(0.03)
        self.s.xdotool("mouseup", 1)

    def right_off_tile(self):
        """A right press on a tile released elsewhere (another tile, a gap, off the window), or a
        press off the tiles released on one: no click on a tile, so the game goes on."""
        column, row = self.rng.randrange(4), self.rng.randrange(4)
        other = ((column + self.rng.randrange(1, 4)) % 4, self.rng.randrange(4))
        if self.rng.random() < 0.5:
            start, end = self.rng.choice(GAPS), tile_point(self.rng, (column, row))
        else:
            start = tile_point(self.rng, (column, row))
            end = self.rng.choice([tile_point(self.rng, other), self.rng.choice(GAPS), (-40, 300)])
        self.note(f"right press at {start}, release at {end}")
        self.pointer(start)
        self.s.xdotool("mousedown", 3)
        self.pointer(end)
        self.s.xdotool("mouseup", 3)

    def right_click_background(self):
        point = self.rng.choice(GAPS)
        self.note(f"right click on the background at {point}")
        self.pointer(point)
        self.s.xdotool("click", 3)

    # -- the end ---------------------------------------------------------------------------------

    def answer_box(self):
        """Answers an end-of-game question, which would take the right click, with Return (a new
        game), once the question holds the keyboard: the window manager, or the game itself
        without one, gives it the focus a moment after it shows, and a key sent before that goes
        to the board beneath, which the question blocks. (Wine without a window manager leaves
        the X focus alone: its keys go by the pointer, as check_focus says.)"""
        if not self.s.keys_by_pointer:
            try:
                self.s.wait_for(lambda: not self.box_open() or self.s.focus() in self.s.questions(), "")
            except TestFailure:
                self.fail(f"the question did not take the keyboard: the focus is on "
                          f"{self.s.focus():#x}")
        self.note("the question is open: key Return")
        self.s.key("Return")
        self.s.wait_for(lambda: not self.box_open() or not self.s.game_running(),
                        f"the question stayed open after Return\n{self.history()}", EXIT_LIMIT)

    def right_during_drag(self):
        """A right click on the background while the left button, pressed there, holds a drag.
        The window follows the pointer, so the click lands where the press did. (On a tile it
        would be the window manager's choice whether the click reaches the game while it moves
        the window.)"""
        gap = self.rng.choice(GAPS)
        self.note(f"left press at {gap}, right click there while held")
        self.pointer(gap)
        x, y = self.screen_point(gap)
        self.s.xdotool("mousedown", 1)
        self.s.xdotool("mousemove", x + 3, y + 2)
        time.sleep(0.1)
        self.s.xdotool("click", 3)
        self.s.xdotool("mouseup", 1)

    def right_click_tile(self):
        """The click that must end the game: the window folds to its centre and the game exits
        with 0. The place is read first; the window's centre is where it must end."""
        while True:
            if self.box_open():
                self.answer_box()
            point = tile_point(self.rng)
            self.note(f"right click on the tile at {point}")
            self.pointer(point)
            before = self.place()
            if self.s.watcher is None or self.s.watcher.poll() is not None:
                self.s.watch_geometry()
            self.s.xdotool("click", 3)
            # A question that a key sent earlier opened takes the click; it is answered and the
            # click made again. Nothing else stops the game from ending.
            deadline = time.monotonic() + EXIT_LIMIT
            while self.s.game_running() and not self.box_open():
                if time.monotonic() > deadline:
                    self.fail(f"the game is still running {EXIT_LIMIT:.0f} s after a right click "
                              f"on a tile")
                time.sleep(0.05)
            if not self.s.game_running():
                return before

    def check_end(self, before):
        code = self.s.game.wait()
        if code != 0:
            self.fail(f"the game exited with {code} after a right click on a tile")
        left, top, width, height = before
        right, bottom = left + width, top + height
        if self.s.wm is None:
            trail = self.s.geometry_trail()
            check(trail, "the collapse left no trace on the screen\n" + self.history())
            last = trail[-1]
            # The height closes towards the middle row first, then the width towards the middle
            # column, each at most 2 pixels off it. Where the window has nothing left to show
            # once its height is gone, the screen may see no more of the width's steps.
            if not (last[3] <= 5 and abs(2 * last[0] + last[2] - left - right) <= 5
                    and abs(2 * last[1] + last[3] - top - bottom) <= 5):
                self.fail(f"the window at {before} ended its collapse at {last}, not folded to "
                          f"its centre; its last places: {trail[-12:]}")
            return
        # A window manager relays the window's screen places late, and the last it tells before
        # the window is gone may still lie on the way to the centre: each of them must lie
        # there, and the size the server itself saw last must be the folded one.
        sizes = self.s.geometry_trail(relayed=False)
        check(sizes, "the collapse left no trace on the screen\n" + self.history())
        if sizes[-1][3] > 5:
            self.fail(f"the window at {before} did not fold: its last size was "
                      f"{sizes[-1][2:]}")
        for place in self.s.geometry_trail(relayed=True):
            if not (left - 5 <= place[0] <= (left + right) // 2 + 5 and
                    top - 5 <= place[1] <= (top + bottom) // 2 + 5):
                self.fail(f"the window at {before} went to {place} while it folded, off the way "
                          f"to its centre")

    def round(self, events):
        s = self.s
        start_early = self.rng.random() < 0.25
        if start_early:
            # The right click comes while the window still fades in.
            s.start_window()
        else:
            s.start_game()
        if start_early:
            self.note("right click while the window fades in")
            self.check_end(self.right_click_tile())
            return
        plain = [self.key] * 5 + [self.right_off_tile, self.right_click_background]
        # A left press moves the window. Wine 8 with no window manager runs that move itself,
        # and a click or a drag there may end the game with an X error of Wine's own (exit code
        # 1, from Xlib's default handler): no left button there.
        if not s.keys_by_pointer:
            plain += [self.left_click, self.drag, self.right_during_drag]
        for _ in range(events):
            self.rng.choice(plain)()
            if not s.game_running():
                self.fail(f"the game exited with {s.game.returncode} though no tile was right "
                          f"clicked")
        self.check_end(self.right_click_tile())


def fuzz(window_manager, wine_session=None):
    """wine_session: for a Windows build, a Windows session of the test's own, whose desktop is
    brought up on the case's screen."""
    def case(binary):
        rng = random.Random(seed_from_env())
        game_env = wine_session.game_env() if wine_session else None
        # One X session for all rounds, a new game in each.
        with Session(binary, window_manager=window_manager, game_env=game_env) as s, \
                contextlib.ExitStack() as wine_desktop:
            if wine_session:
                wine_desktop.enter_context(wine_session.desktop(s.display))
            for number in range(ROUNDS):
                game = Fuzz(s, rng)
                try:
                    game.round(EVENTS)
                finally:
                    log(f"round {number + 1}: {len(game.events)} events")
    return case


if __name__ == "__main__":
    with contextlib.ExitStack() as stack:
        # Wine takes the screen, and whether a window manager runs, from the display its desktop
        # process started on, which in the shared session is another display than the game's. So
        # a Windows build gets a session of the test's own, whose desktop comes up on each case's
        # screen, as on a Windows machine; being alone on its server, it runs beside the others.
        own = stack.enter_context(WineSession()) if sys.argv[-1].lower().endswith(".exe") else None
        run_cases([
            ("random play ended by a right click, without a window manager",
             fuzz(False, wine_session=own)),
            ("random play ended by a right click, under openbox", fuzz(True, wine_session=own)),
        ])

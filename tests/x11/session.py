"""The X session of an end-to-end test: a private Xvfb, openbox on it if asked, the game, the X tools that drive and inspect it, and the checks of what the board shows after each move."""

import os
import tempfile
import time

import xvfb
from geometry_events import GeometryWatch
from processes import SessionProcesses
from rules import format_board, move, spawn_error
from runner import TestFailure, check
from screen import describe_tiles, read_board
from waits import REACT_TIMEOUT, SETTLE, WINE_START_TIMEOUT, wait_for
from x_tools import XTools


class Session(SessionProcesses, XTools, GeometryWatch):
    """A private Xvfb with the game started on it. Everything started here is ended by close()."""

    # Tests and the helpers they pass the session to wait through it.
    wait_for = staticmethod(wait_for)

    def __init__(self, binary, window_manager=False, screen=xvfb.SCREEN, game_env=None,
                 scale=1):
        """screen: the Xvfb's size; game_env: variables set for the game only; scale: the display
        scale the game runs at, by which the board is found in its window."""
        self.binary = binary
        self.windows_build = binary.lower().endswith(".exe")
        self.screen = screen
        self.game_env = dict(game_env or {})
        self.scale = scale
        self.watcher = None
        self.servers = []  # display servers a test starts on this one (a nested compositor)
        self.tmp = tempfile.mkdtemp(prefix="quillomar-x11-")
        self.runtime_dir = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.xvfb = None
        self.display = None
        self.bus = None
        self.wm = None
        self.game = None
        self.game_stderr_path = os.path.join(self.tmp, "game.stderr")
        self.logs = []
        self.window = None
        self.origin = None
        self.board = None  # the last board read and checked
        self.watch_path = None
        self.env = None
        try:
            self.start_display(window_manager)
            # What lies under the window before it exists, to tell its cut-off corners.
            self.empty_screen = self.screenshot()
        except BaseException:
            self.close()
            raise

    # -- the game's start -------------------------------------------------------------------

    def start_window(self, prefix=(), timeout=REACT_TIMEOUT):
        """Starts the game and waits until its window is on the screen, which may still be
        fading in."""
        if self.windows_build:
            # Wine's first program on a new X display sets up its side of it, which takes a few
            # seconds more on a loaded machine.
            timeout = max(timeout, WINE_START_TIMEOUT)
        self.expect_no_stray_window_manager()
        if self.wm is not None and self.game is not None and self.game.poll() is not None:
            # A game before this one may have left requests the window manager has not handled
            # yet: the X server hands the next program the same window ids, and a late request
            # for the old window would then move or size the new one.
            self.window_manager_caught_up()
        self.start_program(prefix)

        def window_or_exit():
            check(self.game_running(), f"the game exited at start with {self.game.returncode}: "
                                       f"{self.game_stderr()}")
            return self.find_window()

        self.window = self.wait_for(window_or_exit, "the game's window did not appear", timeout)
        # Where the board is read; a test that moves the window sets it anew.
        self.origin = self.geometry()[:2]
        return self.window

    def start_game(self, prefix=(), timeout=REACT_TIMEOUT):
        """Starts the game and waits until its board can be read."""
        if self.windows_build:
            timeout = max(timeout, WINE_START_TIMEOUT)
        self.start_window(prefix, timeout)
        # The window fades in from almost transparent; wait until it is fully opaque so what a
        # screenshot shows is what the player sees.
        self.wait_for(lambda: self.opacity() == 0xFFFFFFFF,
                      "the window did not become fully opaque", timeout)

        def board_or_exit():
            # A game that has gone shows no board however long one waits.
            if not self.game_running():
                raise TestFailure("")
            return self.read_stable_board()
        try:
            self.board = self.wait_for(board_or_exit, "", timeout)
        except TestFailure:
            check(self.game_running(), f"the game exited before its board showed, with "
                                       f"{self.game.returncode}: {self.game_stderr()}")
            seen = describe_tiles(self.screenshot(), self.origin, self.scale)
            raise TestFailure(f"the board could not be read: {self.place_report()}; the tiles "
                              f"showed:\n{seen}") from None
        return self.window

    def place_report(self):
        """Where the board was read against where the window is now, and what the game printed,
        for a failure to read it."""
        now = self.geometry() if self.find_window() == self.window else "gone"
        return (f"read with the window's corner at {self.origin}; the window is at {now} now, "
                f"on a screen of {self.screen}, the pointer at "
                f"{self.xdotool('getmouselocation').strip()}; the game printed: "
                f"{self.game_stderr()!r}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- the board on the screen --------------------------------------------------------------

    def read_board(self, image=None, origin=None):
        """The board in a screenshot (a new one if none is given) of the window at origin (by
        default where the board is read); None while it cannot be read whole."""
        return read_board(image or self.screenshot(), origin or self.origin, self.scale)

    def read_stable_board(self):
        """A board that two screenshots in a row agree on."""
        first = self.read_board()
        if first is None:
            return None
        second = self.read_board()
        return second if second == first else None

    def expect_move(self, key, direction):
        """Sends a key release for a move and checks the board shows that move of the previous
        board, plus one new tile if anything moved."""
        self.key(key)
        return self.expect_moved(direction, key)

    def expect_moved(self, direction, what, unless=None):
        """Checks the board now shows the move of the last board read in the given direction,
        plus one new tile if anything moved, and no more than that. unless: a probe for
        something that may come instead and cover the board (the end-of-game question); once it
        returns something true the board is not read, and None is returned."""
        before = self.board
        moved = move(before, direction)
        if moved == before:
            # A move that changes nothing must leave the board exactly as it was; give a wrong
            # spawn the chance to show.
            time.sleep(SETTLE)
            after = self.wait_for(self.read_stable_board, "the board could not be read")
            check(after == before,
                  f"{what} ({direction}) could not move anything yet changed the board\n"
                  f"before:\n{format_board(before)}\nafter:\n{format_board(after)}")
        else:
            seen = []

            def settled():
                # A game that has gone shows no board however long one waits.
                if not self.game_running():
                    raise TestFailure("")
                if unless is not None and unless():
                    return "unless"
                board = self.read_stable_board()
                seen.append(board)
                return board if board is not None and spawn_error(moved, board) is None else None

            try:
                after = self.wait_for(settled, "")
                if after == "unless":
                    return None
            except TestFailure:
                check(self.game_running(), f"{what} ({direction}): the game exited with "
                                           f"{self.game.returncode}: {self.game_stderr()}")
                last = next((b for b in reversed(seen) if b is not None), None)
                reason = spawn_error(moved, last) if last else "no board could be read"
                raise TestFailure(
                    f"{what} ({direction}): the board is not the move plus one new tile: "
                    f"{reason}\nbefore:\n{format_board(before)}\n"
                    f"expected move:\n{format_board(moved)}\nshown:\n{format_board(last)}"
                ) from None
        self.board = after
        return after

    def expect_unchanged(self, what):
        """Checks the board and the window are as they were after something that must not
        move anything."""
        time.sleep(SETTLE)
        check(self.game_running(), f"the game exited after {what}: {self.game_stderr()}")
        check(self.find_window() == self.window, f"the window went away after {what}")
        after = self.wait_for(self.read_stable_board, "the board could not be read")
        check(after == self.board,
              f"{what} changed the board\nbefore:\n{format_board(self.board)}\n"
              f"after:\n{format_board(after)}")

    def settle_with_move(self):
        """Makes one move that changes the board and checks it. Key events are handled in order,
        so a stray move made by anything sent before shows up here as a wrong board."""
        for key, direction in (("Left", "left"), ("Right", "right"), ("Up", "up"),
                               ("Down", "down")):
            if move(self.board, direction) != self.board:
                return self.expect_move(key, direction)
        raise TestFailure("no move can change the board\n" + format_board(self.board))

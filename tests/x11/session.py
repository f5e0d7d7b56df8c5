"""An end-to-end test's X session: a private Xvfb, openbox on it if asked, the game started on it, the X tools that drive and inspect it, and the checks of what the board shows after each move.

A test holds one Session and calls everything on it (s.start_game(), s.key(), s.expect_move(),
s.wait_for() ...). Session is made of one mixin per job, each in its own module and each only
methods; the state they share is all set in Session.__init__ below:
- processes.SessionProcesses: the Xvfb, session bus and window manager, the game's process, the
  session's log files and close();
- x_tools.XTools: the X client tools on the session's display (keys, screenshots, window
  lookups, properties, place and focus);
- geometry_events.GeometryWatch: the trail of places the window takes, from xev's events;
- board_checks.BoardChecks: the board read from screenshots and checked after each move.
What needs all of them, starting the game and waiting until its window and board show, is
here."""

import os
import tempfile

import xvfb
from board_checks import BoardChecks
from geometry_events import GeometryWatch
from processes import SessionProcesses
from runner import TestFailure, check
from screen import describe_tiles
from waits import REACT_TIMEOUT, WINE_START_TIMEOUT, wait_for
from window_managers import answer_on_window
from x_tools import XTools


class Session(SessionProcesses, XTools, GeometryWatch, BoardChecks):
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

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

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

        self.window = wait_for(window_or_exit, "the game's window did not appear", timeout)
        if self.wm is not None and not self.windows_build:
            # A window manager may show a new window before it places it (KWin shows it at the
            # screen's corner first); once it has answered a request about the window, it has.
            # Wine shows its window where the program put it, and keeps the window's state as
            # its own styles say, so the request's change would never be seen there.
            answer_on_window(self, self.window, "the window manager did not answer a request "
                             "about the game's new window", timeout=timeout)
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
        wait_for(lambda: self.opacity() == 0xFFFFFFFF, "the window did not become fully opaque",
                 timeout)

        def board_or_exit():
            # A game that has gone shows no board however long one waits.
            if not self.game_running():
                raise TestFailure("")
            return self.read_stable_board()
        try:
            self.board = wait_for(board_or_exit, "", timeout)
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

"""The X session of an end-to-end test: a private Xvfb, openbox on it if asked, the game, the X tools that drive and inspect it, and the checks of what the board shows after each move."""

import os
import re
import shutil
import subprocess
import tempfile
import time

import xvfb
from layout import QUESTION_TITLE, TITLE
from process_group import ProcessGroup
from rules import format_board, move, spawn_error
from runner import TestFailure, check, log
from screen import Image, describe_tiles, read_board
from window_managers import answer_request, start_window_manager

# How long to wait for the game to react before calling it a hang. These bounds only catch a
# hang and claim nothing about speed: on a busy machine a screenshot alone can take seconds.
REACT_TIMEOUT = 30.0
WINE_START_TIMEOUT = 60.0
# After a key that must do nothing: how long to give a wrong reaction the chance to show.
SETTLE = 0.8


# What ties a program to the caller's own session, or changes how the game looks and which
# platform it takes: each test gives its programs its own display, runtime folder and session bus.
CALLER_SESSION = (
    "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR",
    "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "QT_QPA_PLATFORM",
    "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_ACCESSIBILITY",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON")


def own_env(runtime_dir):
    """The caller's environment without its session, and with a runtime folder of the test's
    own (mode 700, as a session's is)."""
    env = {name: value for name, value in os.environ.items() if name not in CALLER_SESSION}
    env["XDG_RUNTIME_DIR"] = runtime_dir
    return env


def game_command(binary):
    """The command that starts the game. A Windows build runs under Wine, through the loader and
    in the prefix that scripts/wine-session.sh sets up around the test run."""
    if binary.lower().endswith(".exe"):
        return [os.environ.get("WINELOADER", "wine"), binary]
    return [binary]


def xwininfo_geometry(out):
    """(left, top, width, height) of a window on the screen, from what `xwininfo -id` printed."""
    fields = {}
    for line in out.splitlines():
        name, sep, value = line.strip().partition(":")
        if sep:
            fields[name] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


class Session:
    """A private Xvfb with the game started on it. Everything started here is ended by close()."""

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
            self._start_xvfb()
            if window_manager:
                self._start_window_manager()
            # What lies under the window before it exists, to tell its cut-off corners.
            self.empty_screen = self.screenshot()
        except BaseException:
            self.close()
            raise

    # -- processes ----------------------------------------------------------------------------

    def _start_xvfb(self):
        self.xvfb, self.display = xvfb.start(self.screen, self.log_file("xvfb.log"))
        env = own_env(self.runtime_dir)
        env["DISPLAY"] = self.display
        self.env = env
        self._start_bus()

    def _start_bus(self):
        """A session bus of the test's own, where the session's programs look for one (the
        runtime folder's "bus"): a game joins the accessibility bus it finds there, and on the
        caller's bus it would show itself to the caller's own screen reader. It runs in a
        process group of its own, so what it starts on request ends with it."""
        address = "unix:path=" + os.path.join(self.runtime_dir, "bus")
        self.bus = ProcessGroup(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={address}",
             "--print-address=1"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=self.log_file("dbus.log"), start_new_session=True))
        # It prints its address once it listens.
        check(self.bus.leader.stdout.readline().strip(), "dbus-daemon printed no address")
        self.bus.leader.stdout.close()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_window_manager(self):
        check(shutil.which("openbox") is not None, "openbox is not installed")
        start_window_manager(self, "openbox")

    def start_program(self, prefix=()):
        """Starts the program under test (behind a wrapper such as valgrind, if one is given)."""
        self.game = subprocess.Popen(
            [*prefix, *game_command(self.binary)], env=dict(self.env, **self.game_env),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self.log_file(self.game_stderr_path))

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

    def log_file(self, name):
        """A file in the session's folder for a program's output, closed with the session."""
        f = open(os.path.join(self.tmp, name), "wb")
        self.logs.append(f)
        return f

    def find_window(self):
        """The game's window id, or None while there is not exactly one window of its title."""
        ids = self.search(f"^{TITLE}$")
        return ids[0] if len(ids) == 1 else None

    def search(self, name_pattern):
        """Ids of the viewable windows whose name matches the pattern."""
        result = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", name_pattern], env=self.env,
            capture_output=True, text=True, timeout=30)
        return [int(v) for v in result.stdout.split()]

    def game_stderr(self):
        try:
            with open(self.game_stderr_path, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def game_running(self):
        return self.game is not None and self.game.poll() is None

    def wait_game_exit(self, what, timeout=REACT_TIMEOUT):
        try:
            return self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the game did not exit after {what}") from None

    def close(self):
        for proc in (self.watcher, self.game, *self.servers, self.wm, self.bus, self.xvfb):
            if proc is not None:
                xvfb.stop(proc)
        for f in self.logs:
            f.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- X tools ------------------------------------------------------------------------------

    def x(self, *command):
        """Runs an X client tool on this display and returns what it printed."""
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=30)
        check(result.returncode == 0,
              f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args):
        return self.x("xdotool", *[str(a) for a in args])

    def key(self, name):
        self.xdotool("key", name)

    def screenshot(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=30)
        check(data.returncode == 0, f"import failed: {data.stderr.decode(errors='replace')}")
        return Image(data.stdout)

    def geometry(self, window=None):
        """(left, top, width, height) of the window on the screen, as xwininfo reports it."""
        return xwininfo_geometry(self.x("xwininfo", "-id", str(window or self.window)))

    def window_manager_caught_up(self):
        """Waits until the window manager has handled everything sent to it so far."""
        answer_request(self, "the window manager did not answer a request")

    def expect_no_stray_window_manager(self):
        """Fails if a window manager runs on a display this session started none on: one left
        over from another test's display of the same number would frame the game's window."""
        if self.wm is not None:
            return
        root = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
        found = re.search(r"window id # (0x[0-9a-fA-F]+)", root)
        # The property outlives a window manager that has gone; its window does not.
        name = found and self.prop("_NET_WM_NAME", found.group(1))
        check(not name, f"a window manager this test did not start runs on its display: {name}")

    def prop(self, name, window=None):
        """The text xprop prints for one property, or None if the window lacks it."""
        result = subprocess.run(["xprop", "-id", str(window or self.window), name], env=self.env,
                                capture_output=True, text=True, timeout=30)
        text = result.stdout.strip()
        if result.returncode != 0 or "not found" in text or "no such atom" in text:
            return None
        return text.partition("=")[2].strip() if "=" in text else text.partition(":")[2].strip()

    def opacity(self):
        value = self.prop("_NET_WM_WINDOW_OPACITY")
        # No property means the window is opaque.
        return 0xFFFFFFFF if value is None else int(value.split(",")[0])

    def focus(self):
        return int(self.xdotool("getwindowfocus").strip())

    @property
    def keys_by_pointer(self):
        """Wine without a window manager leaves the X focus alone: X gives the keys to the window
        under the pointer, and Wine hands them to the window it keeps the focus on."""
        return self.windows_build and self.wm is None

    def questions(self):
        """Ids of the end-of-game questions on the screen."""
        return self.search(f"^{QUESTION_TITLE}$")

    def check_focus(self, what):
        """Checks that the game's window holds the X keyboard focus. Wine leaves the X focus to
        the window manager; without one the server keeps its default, the window under the
        pointer, and there is no focus to check."""
        if self.keys_by_pointer:
            log(f"not checked under Wine without a window manager: {what}")
            return
        focus = self.focus()
        check(focus == self.window,
              f"{what}: the keyboard focus is on window {focus:#x}, not on the game's "
              f"{self.window:#x}")

    def wait_for(self, probe, message, timeout=REACT_TIMEOUT, interval=0.05):
        """Polls probe() until it returns something true, and returns that."""
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise TestFailure(message)
            time.sleep(interval)

    def watch_geometry(self):
        """Starts recording every place and size the window takes on the screen from now on."""
        self.watch_path = os.path.join(self.tmp, "structure.log")
        self.watcher = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-id", str(self.window), "-event", "structure", "-event",
             "property"],
            env=self.env, stdin=subprocess.DEVNULL, stdout=self.log_file(self.watch_path),
            stderr=subprocess.DEVNULL)
        # xev listens once it reports a property change; changes before that would be missed.
        def listening():
            self.x("xprop", "-id", str(self.window), "-f", "_QUILLOMAR_TEST_MARK", "8s", "-set",
                   "_QUILLOMAR_TEST_MARK", "mark")
            with open(self.watch_path) as f:
                return "_QUILLOMAR_TEST_MARK" in f.read()
        self.wait_for(listening, "xev did not start", interval=0.2)

    def geometry_trail(self, relayed=None):
        """(left, top, width, height) on the screen of each change recorded since
        watch_geometry(), in order. Under a window manager the window sits in a frame: its
        screen place comes in the manager's synthetic notices, the server's own give the place
        in the frame. relayed: True for the manager's notices, False for the server's; by
        default those that tell the screen place. Called once the window is gone: xev has then
        printed all there was, the window's destruction last."""
        def printed_all():
            with open(self.watch_path) as f:
                text = f.read()
            return text if "DestroyNotify" in text else None
        text = self.wait_for(printed_all, "xev did not see the window go")
        self.watcher.terminate()
        self.watcher.wait(5)
        self.expect_no_stray_window_manager()
        if relayed is None:
            relayed = self.wm is not None
        wanted = "YES" if relayed else "NO"
        return [tuple(int(v) for v in m.groups()[1:])
                for m in re.finditer(r"ConfigureNotify event, serial \d+, synthetic (\w+),.*?\n"
                                     r".*?\((-?\d+),(-?\d+)\), width (\d+), height (\d+)", text)
                if m.group(1) == wanted]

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

"""Shared helpers for the end-to-end tests: a private Xvfb, the game on it, screenshots, the board read from them, and the 2048 move rules to predict what the board must show next."""

import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
TITLE = "Quillomar_2048"
WINDOW_SIZE = 592
# Where the game puts its window on a 1920 x 1080 screen: centred across, a quarter of the free
# height down.
WINDOW_LEFT, WINDOW_TOP = 664, 122
TILE_ORIGINS = (26, 164, 302, 440)
TILE_SIZE = 128
BACKGROUND = (194, 184, 169)
TEXT_BLUE = (0, 136, 255)

# Tile value -> background colour; 0 is an empty cell.
TILE_COLOURS = {
    0: (204, 192, 178),
    2: (238, 228, 218),
    4: (236, 224, 200),
    8: (242, 177, 121),
    16: (245, 149, 99),
    32: (245, 124, 95),
    64: (246, 93, 59),
    128: (237, 206, 113),
    256: (237, 204, 97),
    512: (237, 200, 80),
    1024: (237, 197, 63),
    2048: (237, 194, 46),
}
VALUE_OF_COLOUR = {colour: value for value, colour in TILE_COLOURS.items()}
EMPTY = TILE_COLOURS[0]

# Points inside a tile, relative to its top-left corner, that the centred value text never
# reaches: the tile's colour is read there.
TILE_PROBES = ((3, 3), (124, 3), (3, 124), (124, 124), (64, 3), (64, 124), (3, 64), (124, 64))

# How long to wait for the game to react before calling it a hang. These are generous bounds
# for a loaded machine, not claims about speed.
REACT_TIMEOUT = 10.0
WINE_START_TIMEOUT = 60.0
# After a key that must do nothing: how long to give a wrong reaction the chance to show.
SETTLE = 0.8


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def log(*parts):
    print(*parts, flush=True)


# ---------------------------------------------------------------------------------------------
# Screenshots


class Image:
    """A screenshot of the root window, read from ImageMagick's binary PPM output."""

    def __init__(self, data):
        # P6 header: magic, width, height, maximum value, each followed by white space.
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        check(fields[0] == b"P6" and fields[3] == b"255", f"unexpected screenshot header {fields}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]
        check(len(self.pixels) >= self.width * self.height * 3, "screenshot is truncated")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


# ---------------------------------------------------------------------------------------------
# The board and the moves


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


# ---------------------------------------------------------------------------------------------
# X server, window manager and the game


def game_command(binary):
    """The command that starts the game. A Windows build runs under Wine, through the loader and
    in the prefix that scripts/wine-session.sh sets up around the test run."""
    if binary.lower().endswith(".exe"):
        return [os.environ.get("WINELOADER", "wine"), binary]
    return [binary]


class Session:
    """A private Xvfb with the game started on it. Everything started here is ended by close()."""

    def __init__(self, binary, window_manager=False, screen=(SCREEN_WIDTH, SCREEN_HEIGHT),
                 game_env=None, scale=1):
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
        self.wm = None
        self.game = None
        self.game_stderr_path = os.path.join(self.tmp, "game.stderr")
        self.logs = []
        self.window = None
        self.origin = None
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
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=self._log("xvfb.log"))
            os.close(write_end)
            write_end = None
            # Xvfb writes the display number it took once it accepts clients.
            text = b""
            deadline = time.monotonic() + 30
            while not text.endswith(b"\n"):
                left = deadline - time.monotonic()
                check(left > 0 and self.xvfb.poll() is None,
                      "Xvfb did not report a display number")
                ready, _, _ = select.select([read_end], [], [], left)
                if ready:
                    chunk = os.read(read_end, 64)
                    check(chunk, "Xvfb closed its display pipe without a number")
                    text += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + text.decode().strip()
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORMTHEME",
                     "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                     "QT_FONT_DPI", "XDG_SESSION_TYPE"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        self.env = env

    def _start_window_manager(self):
        check(shutil.which("openbox") is not None, "openbox is not installed")
        # A config home of its own, so no settings of the person running the tests apply.
        env = dict(self.env, XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                   HOME=self.tmp)
        self.wm = subprocess.Popen(
            ["openbox", "--sm-disable"], env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=self._log("openbox.log"))
        # The window manager is up once it has named itself on the root window.
        self.wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root"),
                      "openbox did not start")

    def start_program(self, prefix=()):
        """Starts the program under test (behind a wrapper such as valgrind, if one is given)."""
        self.game = subprocess.Popen(
            [*prefix, *game_command(self.binary)], env=dict(self.env, **self.game_env),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self._log(self.game_stderr_path))

    def start_game(self, prefix=(), timeout=REACT_TIMEOUT):
        """Starts the game and waits until its board can be read."""
        if self.windows_build:
            # Wine's first program on a new X display sets up its side of it, which takes a few
            # seconds more on a loaded machine.
            timeout = max(timeout, WINE_START_TIMEOUT)
        self.start_program(prefix)

        def window_or_exit():
            check(self.game_running(), f"the game exited at start with {self.game.returncode}: "
                                       f"{self.game_stderr()}")
            return self._find_window()

        self.window = self.wait_for(window_or_exit, "the game's window did not appear", timeout)
        # Where the board is read; a test that moves the window sets it anew.
        self.origin = self.geometry()[:2]
        # The window fades in from almost transparent; wait until it is fully opaque so what a
        # screenshot shows is what the player sees.
        self.wait_for(lambda: self.opacity() == 0xFFFFFFFF,
                      "the window did not become fully opaque", timeout)
        self.board = self.wait_for(self.read_stable_board, "the board could not be read", timeout)
        return self.window

    def _log(self, name):
        f = open(os.path.join(self.tmp, name), "wb")
        self.logs.append(f)
        return f

    def _find_window(self):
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
        for proc in (self.watcher, self.game, *self.servers, self.wm, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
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
        out = self.x("xwininfo", "-id", str(window or self.window))
        fields = {}
        for line in out.splitlines():
            name, sep, value = line.strip().partition(":")
            if sep:
                fields[name] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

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

    def check_focus(self, what):
        """Checks that the game's window holds the X keyboard focus. Wine leaves the X focus to
        the window manager; without one the server keeps its default, the window under the
        pointer, and there is no focus to check."""
        if self.windows_build and self.wm is None:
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
            env=self.env, stdin=subprocess.DEVNULL, stdout=self._log(self.watch_path),
            stderr=subprocess.DEVNULL)
        # xev listens once it reports a property change; changes before that would be missed.
        def listening():
            self.x("xprop", "-id", str(self.window), "-f", "_QUILLOMAR_TEST_MARK", "8s", "-set",
                   "_QUILLOMAR_TEST_MARK", "mark")
            with open(self.watch_path) as f:
                return "_QUILLOMAR_TEST_MARK" in f.read()
        self.wait_for(listening, "xev did not start", interval=0.2)

    def geometry_trail(self):
        """(left, top, width, height) on the screen of each change recorded since
        watch_geometry(), in order. Under a window manager the window sits in a frame: its
        screen place comes in the manager's synthetic notices, the server's own give the place
        in the frame. Called once the window is gone: xev has then printed all there was, the
        window's destruction last."""
        def printed_all():
            with open(self.watch_path) as f:
                text = f.read()
            return text if "DestroyNotify" in text else None
        text = self.wait_for(printed_all, "xev did not see the window go")
        self.watcher.terminate()
        self.watcher.wait(5)
        wanted = "YES" if self.wm is not None else "NO"
        return [tuple(int(v) for v in m.groups()[1:])
                for m in re.finditer(r"ConfigureNotify event, serial \d+, synthetic (\w+),.*?\n"
                                     r".*?\((-?\d+),(-?\d+)\), width (\d+), height (\d+)", text)
                if m.group(1) == wanted]

    # -- the board on the screen --------------------------------------------------------------

    def read_board(self, image=None, origin=None):
        """The board as values, read from the tile colours; None if a tile is in no colour of
        the table or is not one colour all round (a frame caught half drawn)."""
        image = image or self.screenshot()
        left, top = origin or self.origin
        board = []
        for row_top in TILE_ORIGINS:
            row = []
            for col_left in TILE_ORIGINS:
                colours = {image.pixel(left + int((col_left + dx) * self.scale),
                                       top + int((row_top + dy) * self.scale))
                           for dx, dy in TILE_PROBES}
                if len(colours) != 1:
                    return None
                value = VALUE_OF_COLOUR.get(colours.pop())
                if value is None:
                    return None
                row.append(value)
            board.append(row)
        return board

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

    def expect_moved(self, direction, what):
        """Checks the board now shows the move of the last board read in the given direction,
        plus one new tile if anything moved, and no more than that."""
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
                board = self.read_stable_board()
                seen.append(board)
                return board if board is not None and spawn_error(moved, board) is None else None

            try:
                after = self.wait_for(settled, "")
            except TestFailure:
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
        check(self._find_window() == self.window, f"the window went away after {what}")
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


# ---------------------------------------------------------------------------------------------
# Running a test file


def seed_from_env(name="QUILLOMAR_X11_SEED"):
    """A seed for a randomised test: taken from the environment to replay a run, else fresh.
    Always printed."""
    text = os.environ.get(name)
    seed = int(text) if text else random.SystemRandom().randrange(2**32)
    log(f"seed {seed} (replay with {name}={seed})")
    return seed


def run_cases(cases):
    """Runs each (name, function) with the game binary from the command line; prints one line
    per case and a closing count. Exit code 1 if any case failed."""
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} PATH-TO-GAME")
    binary = os.path.abspath(sys.argv[1])
    # A test stopped from outside (a time-out, Ctrl-C) still ends its Xvfb and game on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    failed = 0
    for name, case in cases:
        log(f"--- {name}")
        try:
            case(binary)
        except Exception:  # any error fails this case; the others still run
            failed += 1
            traceback.print_exc(file=sys.stdout)
            log(f"FAIL {name}")
        else:
            log(f"ok   {name}")
    log(f"{len(cases) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)

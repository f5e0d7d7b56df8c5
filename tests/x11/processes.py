"""The programs of an end-to-end test's session and their end: its own Xvfb, session bus and window manager, the game started on them, and the environment they get in place of the caller's."""

import os
import shutil
import subprocess

import xvfb
from process_group import ProcessGroup
from runner import TestFailure, check
from waits import REACT_TIMEOUT
from window_managers import start_window_manager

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


class SessionProcesses:
    """The Session's part that starts and ends its programs. It works in the session's tmp and
    runtime_dir, starts the Xvfb of its screen and the game of its binary and game_env, and
    keeps what it started in xvfb, bus, wm, servers and game (watcher is the geometry watch's),
    the display and the environment its programs get in display and env, and the files it
    opened in logs; close() ends them all."""

    def start_display(self, window_manager):
        """Starts the session's Xvfb and its session bus, and openbox on it if asked."""
        self.xvfb, self.display = xvfb.start(self.screen, self.log_file("xvfb.log"))
        env = own_env(self.runtime_dir)
        env["DISPLAY"] = self.display
        self.env = env
        self._start_bus()
        if window_manager:
            check(shutil.which("openbox") is not None, "openbox is not installed")
            start_window_manager(self, "openbox")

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

    def log_file(self, name):
        """A file in the session's folder for a program's output, closed with the session."""
        f = open(os.path.join(self.tmp, name), "wb")
        self.logs.append(f)
        return f

    def start_program(self, prefix=()):
        """Starts the program under test (behind a wrapper such as valgrind, if one is given)."""
        self.game = subprocess.Popen(
            [*prefix, *game_command(self.binary)], env=dict(self.env, **self.game_env),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self.log_file(self.game_stderr_path))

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
        """Ends everything the session started, the X server last, and removes its folder."""
        for proc in (self.watcher, self.game, *self.servers, self.wm, self.bus, self.xvfb):
            if proc is not None:
                xvfb.stop(proc)
        for f in self.logs:
            f.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

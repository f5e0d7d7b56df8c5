"""A Windows session of a test's own under Wine, as scripts/wine-session.sh makes the shared one: a prefix, one server kept up between the programs, and Wine's desktop process on the X display the test chooses. A test needs one where the shared session cannot serve: Wine takes the screen's size, its free area and whether a window manager runs from the display its desktop process started on, and a setting made in the shared prefix would reach every other program run there. Being the only programs on their server, the games of such a test also keep the foreground to themselves, so it can run beside the others."""

import contextlib
import os
import shutil
import subprocess
import tempfile

import xvfb
from processes import own_env
from runner import check

WINE_TIMEOUT = 120  # a prefix made on a loaded machine


def _quiet(command, env, timeout=WINE_TIMEOUT):
    """Runs a command with no output of its own: a server it starts keeps what it was given open,
    and a test runner waits for every holder of the test's output to close it."""
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=timeout)


def wine(env, *command):
    """Runs a Wine tool in the session's prefix and checks that it succeeded."""
    result = _quiet([os.environ.get("WINELOADER", "wine"), *command], env)
    check(result.returncode == 0, f"wine {' '.join(command)} failed ({result.returncode})")


def start_wine(env, *command):
    """Starts a Wine program in the session's prefix and leaves it running."""
    return subprocess.Popen([os.environ.get("WINELOADER", "wine"), *command], env=env,
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


class WineSession:
    """A prefix of its own, made on a display of its own; desktop() then brings its server and
    desktop up on the display a case chooses. close() ends everything and removes the prefix."""

    def __init__(self, screen=xvfb.SCREEN):
        self.prefix = tempfile.mkdtemp(prefix="quillomar-wine-")
        # Nothing of the caller's session: a runtime folder of its own, no session bus.
        self.runtime_dir = tempfile.mkdtemp(prefix="quillomar-wine-runtime-")
        self.env = dict(own_env(self.runtime_dir), WINEPREFIX=self.prefix)
        self.keepers = []
        self.holder = None
        self.holder_display = None
        try:
            self.holder, self.holder_display = xvfb.start(screen)
            self.env["DISPLAY"] = self.holder_display
            self._server_up()
            wine(self.env, "wineboot", "-i")
            # The shared session's font stand-ins, so the tiles' face is the one the other tests
            # see.
            shared = os.environ.get("WINEPREFIX")
            fonts = os.path.join(os.path.dirname(shared), "fonts.reg") if shared else ""
            if os.path.exists(fonts):
                wine(self.env, "regedit", "/S", "Z:" + fonts.replace("/", "\\"))
            self._desktop_up()
        except BaseException:
            self.close()
            raise

    def _server_up(self):
        # One server for all the programs of a desktop (-p: persistent).
        result = _quiet(["wineserver", "-p"], self.env)
        check(result.returncode == 0, f"wineserver -p failed ({result.returncode})")

    def _desktop_up(self):
        # A console waiting on its input keeps the desktop up between the games, and the desktop
        # is started here, before any game could start it on its own.
        self.keepers.append(start_wine(self.env, "cmd.exe"))
        self.keepers.append(start_wine(self.env, "explorer.exe", "/desktop"))

    def _server_down(self):
        # Only this prefix's server, and everything on it.
        for flag in ("-k", "-w"):
            _quiet(["wineserver", flag], self.env)
        for keeper in self.keepers:
            keeper.stdin.close()
            xvfb.stop(keeper)
        self.keepers = []

    @contextlib.contextmanager
    def desktop(self, display):
        """The session's server and desktop brought up anew on the X display, for the programs a
        case starts there with game_env(); ended afterwards."""
        self._server_down()
        self.env["DISPLAY"] = display
        try:
            self._server_up()
            self._desktop_up()
            yield
        finally:
            self._server_down()
            self.env["DISPLAY"] = self.holder_display

    def game_env(self):
        """What a game started in this session needs in its environment."""
        return {"WINEPREFIX": self.prefix}

    def close(self):
        self._server_down()
        if self.holder is not None:
            xvfb.stop(self.holder)
        shutil.rmtree(self.prefix, ignore_errors=True)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

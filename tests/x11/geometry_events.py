"""The places and sizes a window takes on the screen, from the structure events xev records for it: the server's own ConfigureNotify events, and the synthetic ones a window manager sends for a framed window."""

import os
import re
import subprocess

from waits import wait_for

NOTICE = re.compile(r"ConfigureNotify event, serial \d+, synthetic (\w+),.*?\n"
                    r".*?\((-?\d+),(-?\d+)\), width (\d+), height (\d+)")


def configure_notices(text, relayed):
    """(left, top, width, height) of each ConfigureNotify in xev's output, in order. relayed:
    True for a window manager's synthetic notices, False for the server's own."""
    wanted = "YES" if relayed else "NO"
    return [tuple(int(v) for v in m.groups()[1:]) for m in NOTICE.finditer(text)
            if m.group(1) == wanted]


class GeometryWatch:
    """The Session's part that records where the game's window goes: xev, started on its window
    and kept in watcher, writes into a log_file of the session, and the trail is read once the
    window is gone."""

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
        wait_for(listening, "xev did not start", interval=0.2)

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
        text = wait_for(printed_all, "xev did not see the window go")
        self.watcher.terminate()
        self.watcher.wait(5)
        self.expect_no_stray_window_manager()
        if relayed is None:
            relayed = self.wm is not None
        return configure_notices(text, relayed)

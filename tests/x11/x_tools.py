"""The X client tools an end-to-end test drives and inspects the game's display with: xdotool for keys and window lookups, xprop and xwininfo for a window's properties and place, import for screenshots, and wmctrl through the window manager's answer."""

import re
import subprocess

from layout import QUESTION_TITLE, TITLE
from runner import check, log
from screen import Image
from window_managers import answer_request


def xwininfo_geometry(out):
    """(left, top, width, height) of a window on the screen, from what `xwininfo -id` printed."""
    fields = {}
    for line in out.splitlines():
        name, sep, value = line.strip().partition(":")
        if sep:
            fields[name] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


class XTools:
    """The Session's part that runs the X tools on its display (its env). A window argument
    defaults to the game's (window); wm and windows_build tell whether a window manager keeps
    the focus."""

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

    def search(self, name_pattern):
        """Ids of the viewable windows whose name matches the pattern."""
        result = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", name_pattern], env=self.env,
            capture_output=True, text=True, timeout=30)
        return [int(v) for v in result.stdout.split()]

    def find_window(self):
        """The game's window id, or None while there is not exactly one window of its title."""
        ids = self.search(f"^{TITLE}$")
        return ids[0] if len(ids) == 1 else None

    def questions(self):
        """Ids of the end-of-game questions on the screen."""
        return self.search(f"^{QUESTION_TITLE}$")

    def geometry(self, window=None):
        """(left, top, width, height) of the window on the screen, as xwininfo reports it."""
        return xwininfo_geometry(self.x("xwininfo", "-id", str(window or self.window)))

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

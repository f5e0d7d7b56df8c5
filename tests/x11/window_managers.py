"""The X11 window managers of the desktops players run, started on a test's own display: openbox, xfwm4 (Xfce, compositing), kwin_x11 (KDE Plasma) and mutter (GNOME) as an X11 window manager. `python3 window_managers.py NAME PID` waits for one a shell script started on DISPLAY."""

import os
import subprocess
import sys

from process_group import ProcessGroup
from runner import TestFailure
from waits import wait_for

# (name, command). The desktops' own managers want a session bus, as they have in a session.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["dbus-run-session", "xfwm4", "--compositor=on", "--sm-client-disable"],
    "kwin_x11": ["dbus-run-session", "kwin_x11"],
    "mutter": ["dbus-run-session", "mutter", "--x11", "--sm-disable"],
}


def start_window_manager(s, name, timeout=60):
    """Starts the named window manager on the Session's display as its window manager (s.wm)
    and waits until it has named itself on the root window and answers requests. It runs in a
    process group of its own, which the Session ends on close, so that what dbus-run-session
    starts ends with it."""
    env = dict(s.env, HOME=s.tmp, XDG_CONFIG_HOME=os.path.join(s.tmp, "config"),
               XDG_CACHE_HOME=os.path.join(s.tmp, "cache"))
    manager = subprocess.Popen(WINDOW_MANAGERS[name], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=s.log_file(f"{name}.log"),
                               start_new_session=True)
    s.servers.append(ProcessGroup(manager))
    s.wm = manager
    wait_until_started(s, name, timeout)
    return manager


def wait_until_started(s, name, timeout=60):
    """Waits until the window manager on s's display has named itself on the root window and
    answers requests."""
    s.wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in s.x("xprop", "-root"),
               f"{name} did not start", timeout=timeout)
    # It names itself early in its start; a window mapped before the start is over may never be
    # managed (openbox leaves it unmapped, and a panel's strut then never counts). Once it answers
    # a request, the start is over.
    answer_request(s, f"{name} did not answer a request after it started", timeout)


def answer_request(s, message, timeout=30.0):
    """Waits until the window manager has handled everything sent to it so far: it handles
    requests in order, and shows that it got to this one by a property it sets on the root
    window. The request shows the desktop, then not; with no game window up, nothing moves. It
    is sent again on every look, as one sent during the manager's start may be dropped."""
    for state, value in (("on", "1"), ("off", "0")):
        def answered():
            s.x("wmctrl", "-k", state)
            return s.x("xprop", "-root", "_NET_SHOWING_DESKTOP").strip().endswith(f"= {value}")
        s.wait_for(answered, message, timeout, interval=0.2)


def answer_on_window(s, window, message, run=None, timeout=30.0):
    """Waits until the window manager has handled everything sent to it so far, where windows
    are up: it handles requests in order, and shows that it got to this one by the state it sets
    on the window, skip_pager added and then removed, which nothing here looks at (mutter keeps it
    on a dialog, so the window is none). run: how the X tools reach the window's display (s.x by
    default)."""
    run = run or s.x
    for change, present in (("add", True), ("remove", False)):
        run("wmctrl", "-i", "-r", hex(window), "-b", f"{change},skip_pager")
        s.wait_for(lambda: ("_NET_WM_STATE_SKIP_PAGER" in run("xprop", "-id", hex(window),
                                                                "_NET_WM_STATE")) == present,
                   message, timeout)


class ScriptDisplay:
    """The display DISPLAY names, as a shell script that started a window manager on it sees it:
    what wait_until_started needs of a session. The manager's exit ends the wait at once."""

    def __init__(self, manager_pid):
        self.env = dict(os.environ)
        self.manager_pid = manager_pid

    def x(self, *command):
        os.kill(self.manager_pid, 0)  # ProcessLookupError once it has gone
        return subprocess.run(command, env=self.env, capture_output=True, text=True,
                              timeout=30).stdout

    def wait_for(self, probe, message, timeout, interval=0.05):
        try:
            return wait_for(probe, message, timeout, interval)
        except TestFailure as failure:
            sys.exit(str(failure))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} NAME PID\nWaits until the window manager NAME, started "
                 "as process PID on DISPLAY, has started and answers requests.")
    try:
        wait_until_started(ScriptDisplay(int(sys.argv[2])), sys.argv[1])
    except ProcessLookupError:
        sys.exit(f"{sys.argv[1]} exited before it had started")

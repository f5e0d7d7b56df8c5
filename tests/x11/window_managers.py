"""The X11 window managers of the desktops players run, started on a test's own display: openbox, xfwm4 (Xfce, compositing), kwin_x11 (KDE Plasma) and mutter (GNOME) as an X11 window manager."""

import os
import subprocess

from process_group import ProcessGroup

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
    s.wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in s.x("xprop", "-root"),
               f"{name} did not start", timeout=timeout)
    # It names itself early in its start; a window mapped before the start is over may never be
    # managed (openbox leaves it unmapped, and a panel's strut then never counts). Once it answers
    # a request, the start is over.
    answer_request(s, f"{name} did not answer a request after it started", timeout)
    return manager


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

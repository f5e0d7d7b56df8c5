"""Ending what a test started on its display before the display itself: a desktop with its session bus, its Xwayland and whatever it starts again after a crash, all in one process group. A desktop still running when its Xvfb goes may crash on the lost display, and KWin then starts itself again on the same display name, which by then can be another test's new Xvfb: that test finds a window manager it never started."""

import os
import signal
import subprocess
import time


def _state_and_group(pid):
    """A process's state letter and process group, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            # The fields after the command name, which may hold spaces and parentheses.
            fields = f.read().rsplit(")", 1)[1].split()
        return fields[0], int(fields[2])
    except (OSError, IndexError, ValueError):
        return None


def _alive(pid):
    """Whether the process runs; a zombie, ended and waiting to be reaped, counts as gone."""
    found = _state_and_group(pid)
    return found is not None and found[0] != "Z"


def _wait_until(gone, timeout, what):
    deadline = None if timeout is None else time.monotonic() + timeout
    while not gone():
        if deadline is not None and time.monotonic() > deadline:
            raise subprocess.TimeoutExpired(what, timeout)
        time.sleep(0.05)


def group_members(pgid):
    """The ids of the live processes in the process group."""
    members = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            found = _state_and_group(entry)
            if found is not None and found[0] != "Z" and found[1] == pgid:
                members.append(int(entry))
    return members


class ProcessGroup:
    """A subprocess.Popen started with start_new_session=True, and the group it leads. It counts
    as running while any process of the group does, so xvfb.stop() ends them all: TERM to the
    group, then KILL to what is left after the grace time."""

    def __init__(self, leader):
        self.leader = leader

    def poll(self):
        code = self.leader.poll()
        return None if code is None or group_members(self.leader.pid) else code

    def send_signal(self, sig):
        try:
            os.killpg(self.leader.pid, sig)
        except ProcessLookupError:
            pass

    def wait(self, timeout=None):
        """Waits until every process of the group has ended; subprocess.TimeoutExpired if some
        are still there after timeout seconds."""
        start = time.monotonic()
        self.leader.wait(timeout)
        left = None if timeout is None else max(0.0, timeout - (time.monotonic() - start))
        _wait_until(lambda: not group_members(self.leader.pid), left, self.leader.args)
        return self.leader.returncode

    def kill(self):
        self.send_signal(signal.SIGKILL)


class Started:
    """A process the session did not start itself but must end, found by its process id: the
    helper a compositor runs for the test, which may have left the compositor's group."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        return None if _alive(self.pid) else 0

    def send_signal(self, sig):
        try:
            os.kill(self.pid, sig)
        except ProcessLookupError:
            pass

    def wait(self, timeout=None):
        _wait_until(lambda: not _alive(self.pid), timeout, f"process {self.pid}")
        return 0

    def kill(self):
        self.send_signal(signal.SIGKILL)

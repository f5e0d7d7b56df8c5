"""A private Xvfb, started one way for everything that needs one: the end-to-end tests import start(), and the shell scripts run a command on one with `python3 tests/x11/xvfb.py COMMAND...`."""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time

# The screen of a full-HD desktop, which the figures and the tests' expected places are for.
SCREEN = (1920, 1080)
START_TIMEOUT = 60.0


class XvfbError(RuntimeError):
    pass


def start(screen=SCREEN, stderr=subprocess.DEVNULL):
    """Starts an Xvfb of the given size on a display number it picks itself; returns the process
    and the display name (":N") once the server accepts clients. stderr: where its messages go."""
    read_end, write_end = os.pipe()
    process = None
    try:
        # -displayfd: the server takes the first free number, so servers started side by side never
        # race for one. -noreset: a desktop always has other clients, so its X server never resets
        # when a program's last connection closes; without it Xvfb resets after every program and
        # the next start pays for it.
        process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=stderr)
        os.close(write_end)
        write_end = None
        # Xvfb writes the display number it took once it accepts clients.
        text = b""
        deadline = time.monotonic() + START_TIMEOUT
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or process.poll() is not None:
                raise XvfbError("Xvfb did not report a display number")
            ready, _, _ = select.select([read_end], [], [], left)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise XvfbError("Xvfb closed its display pipe without a number")
                text += chunk
    except BaseException:
        if process is not None:
            stop(process)
        raise
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)
    return process, ":" + text.decode().strip()


def stop(process, grace=5):
    """Ends a process started here (the server, or anything else on it): TERM, then KILL if it
    has not gone within grace seconds."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run(command):
    """Runs command with DISPLAY naming a new Xvfb and stops the server after it; returns the
    command's exit status (128 + N for a command ended by signal N)."""
    with tempfile.TemporaryFile() as log:
        try:
            server, display = start(stderr=log)
        except XvfbError as error:
            log.seek(0)
            sys.stderr.write(f"{error}:\n{log.read().decode(errors='replace')}")
            return 1
        try:
            try:
                child = subprocess.Popen(command, env=dict(os.environ, DISPLAY=display))
            except OSError as error:
                sys.stderr.write(f"{command[0]}: {error.strerror}\n")
                return 127
            # Stopped from outside, the command ends first and the server after it.
            signal.signal(signal.SIGTERM, lambda *_: child.send_signal(signal.SIGTERM))
            signal.signal(signal.SIGINT, signal.SIG_IGN)  # the terminal sends it to both
            code = child.wait()
            return 128 - code if code < 0 else code
        finally:
            stop(server)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} COMMAND [ARGS...]\n"
                 f"Runs COMMAND on a private {SCREEN[0]} x {SCREEN[1]} Xvfb (DISPLAY set), then "
                 "stops the server.")
    sys.exit(run(sys.argv[1:]))


def free_display_number():
    """A display number no X server on this machine uses; far above where Xvfb -displayfd looks
    for one, so a test running beside this one cannot take it meanwhile."""
    number = 900
    while (os.path.exists(f"/tmp/.X11-unix/X{number}")
           or os.path.exists(f"/tmp/.X{number}-lock")):
        number += 1
    return number

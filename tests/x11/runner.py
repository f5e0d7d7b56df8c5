"""Running a test file: its cases one by one with the game binary from the command line, the failure type and check() they report with, and the seed of a randomised test."""

import os
import random
import signal
import sys
import time
import traceback

# When this test program started, for the elapsed time a failure reports.
STARTED = time.monotonic()


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def log(*parts):
    print(*parts, flush=True)


def seed_from_env(name="QUILLOMAR_X11_SEED"):
    """A seed for a randomised test: taken from the environment to replay a run, else fresh.
    Always printed."""
    text = os.environ.get(name)
    seed = int(text) if text else random.SystemRandom().randrange(2**32)
    log(f"seed {seed} (replay with {name}={seed})")
    return seed


def load_line(case_started):
    """How long the case and the whole test ran, and how busy the machine was: a failure on a
    loaded machine reads as one."""
    now = time.monotonic()
    load = ", ".join(f"{v:.2f}" for v in os.getloadavg())
    return (f"after {now - case_started:.1f} s of the case, {now - STARTED:.1f} s of the test; "
            f"load average {load} on {os.cpu_count()} cores")


def run_cases(cases):
    """Runs each (name, function) with the game binary from the command line; prints one line
    per case and a closing count. Exit code 1 if any case failed."""
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} PATH-TO-GAME")
    binary = os.path.abspath(sys.argv[1])
    # A test stopped from outside (a time-out, Ctrl-C) still ends its Xvfb and game on the way out.
    signal.signal(signal.SIGTERM,
                  lambda *_: sys.exit(f"stopped by SIGTERM {load_line(STARTED)}"))
    failed = 0
    for name, case in cases:
        log(f"--- {name}")
        started = time.monotonic()
        try:
            case(binary)
        except Exception:  # any error fails this case; the others still run
            failed += 1
            traceback.print_exc(file=sys.stdout)
            log(f"FAIL {name} {load_line(started)}")
        else:
            log(f"ok   {name}")
    log(f"{len(cases) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)

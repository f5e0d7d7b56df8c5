"""Started where there is no X display to open, the game says so in one line on stderr and exits with code 255 (-1), without a crash or an abort."""

import os
import subprocess
import sys
import tempfile

from runner import check, run_cases
from session import own_env
from xvfb import free_display_number

FATAL_EXIT = 255


def run_without_display(binary, display):
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = own_env(runtime)
        if display is not None:
            env["DISPLAY"] = display
        try:
            result = subprocess.run([binary], env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError("the game kept running without a display") from None
    stderr = result.stderr.decode(errors="replace")
    where = f"with DISPLAY={display}" if display is not None else "without DISPLAY"
    check(result.returncode >= 0,
          f"{where} the game died of signal {-result.returncode}; stderr:\n{stderr}")
    check(result.returncode == FATAL_EXIT,
          f"{where} the game exited with {result.returncode}, expected {FATAL_EXIT}; "
          f"stderr:\n{stderr}")
    lines = stderr.splitlines()
    check(len(lines) == 1 and lines[0].strip() and stderr.endswith("\n"),
          f"{where} the game should print exactly one line on stderr, printed:\n{stderr!r}")


def display_unset(binary):
    run_without_display(binary, None)


def display_without_server(binary):
    run_without_display(binary, f":{free_display_number()}")


if __name__ == "__main__":
    if sys.argv[-1].lower().endswith(".exe"):
        # CTest reads this line as a skip.
        print("SKIPPED: a Windows program always has a desktop; Wine without an X display is "
              "Wine's setup, not the game's start")
        sys.exit(0)
    run_cases([
        ("DISPLAY unset", display_unset),
        ("DISPLAY names no running server", display_without_server),
    ])

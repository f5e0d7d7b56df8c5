"""The right-click collapse's wall time under each X11 window manager a player may run: from the
release of the right button on a tile to the game's exit, on a private Xvfb per run. Usage:
collapse_bench.py PATH-TO-GAME [RUNS]. Prints the median and the slowest run per window manager."""

import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "x11"))

from window_managers import WINDOW_MANAGERS, start_window_manager  # noqa: E402
from layout import TILE_ORIGINS, TILE_SIZE  # noqa: E402
from runner import check  # noqa: E402
from session import Session  # noqa: E402


def one_collapse(binary, name):
    with Session(binary) as s:
        start_window_manager(s, name)
        s.start_game(timeout=60)
        left, top, _, _ = s.geometry()
        centre = TILE_ORIGINS[1] + TILE_SIZE // 2
        s.xdotool("mousemove", left + centre, top + centre)
        s.xdotool("mousedown", 3)
        start = time.monotonic()
        s.xdotool("mouseup", 3)
        code = s.wait_game_exit("a right click on a tile", timeout=60)
        elapsed = time.monotonic() - start
        check(code == 0, f"the game exited with {code}: {s.game_stderr()}")
        return elapsed


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(f"usage: {sys.argv[0]} PATH-TO-GAME [RUNS]")
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    print(f"{'window manager':<16}{'median':>10}{'slowest':>10}   (collapse wall time, {runs} runs)")
    for name in WINDOW_MANAGERS:
        if shutil.which(name) is None:
            print(f"{name:<16}{'not installed':>20}")
            continue
        times = [one_collapse(binary, name) for _ in range(runs)]
        print(f"{name:<16}{statistics.median(times):>9.3f}s{max(times):>9.3f}s", flush=True)


if __name__ == "__main__":
    main()

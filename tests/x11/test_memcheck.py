"""The real game under valgrind's memcheck on X: a few hundred keys and the right-click collapse, then a run closed by the window manager. Nothing the game's own code allocates may be definitely lost, and no invalid memory access may pass through the game's own code."""

import os
import re
import time

from layout import TILE_ORIGINS, TILE_SIZE
from runner import check, log, run_cases
from session import Session

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Valgrind runs the game some fifty times slower; start-up alone takes seconds.
SLOW = 120.0
KEYS = ["Left", "Up", "Right", "Down", "a", "w", "d", "s"] * 25


def own_sources():
    """File names of the game's own code, as valgrind prints them in stack frames."""
    names = set()
    for layer in ("toolkit", "engine", "ui", "app"):
        for name in os.listdir(os.path.join(SOURCE_ROOT, layer)):
            if name.endswith((".cpp", ".h")):
                names.add(name)
    return names


# Frames that only carry a fault on: the allocator and the C library's wrappers.
CARRIERS = re.compile(r"vgpreload_|/libc\.so|libc_start|\b(malloc|calloc|realloc|operator new)\b")


def faults_in_own_code(report):
    """The records of the valgrind log, leaks definitely lost or invalid accesses, whose innermost
    frame past the allocator is the game's own code: what the game itself allocated and lost,
    or touched where it must not."""
    own = own_sources()
    faults = []
    for record in re.split(r"\n==\d+== \n", report):
        if not re.search(r"definitely lost|Invalid (read|write|free)|uninitialised|"
                         r"Mismatched free", record):
            continue
        frames = [line for line in record.splitlines() if re.search(r"==\d+==\s+(at|by) ", line)]
        first = next((f for f in frames if not CARRIERS.search(f)), "")
        files = set(re.findall(r"\(([\w.]+\.(?:cpp|h)):\d+\)", first))
        if files & own:
            faults.append(record)
    return faults


def dismiss_questions(s):
    """Answers every end-of-game question still open, so the game takes the mouse again."""
    quiet = 0
    while quiet < 3:
        boxes = s.questions()
        if not boxes:
            quiet += 1
            time.sleep(1.0)
            continue
        quiet = 0
        s.xdotool("windowfocus", "--sync", str(boxes[0]))
        s.xdotool("key", "Escape")
        time.sleep(1.0)


def memcheck(play):
    def case(binary):
        with Session(binary, window_manager=play == "close") as s:
            report_path = os.path.join(s.tmp, "memcheck.log")
            prefix = ["valgrind", "--tool=memcheck", "--leak-check=full",
                      "--show-leak-kinds=definite", "--num-callers=40",
                      f"--log-file={report_path}"]
            s.start_game(prefix=prefix, timeout=SLOW)
            if play == "collapse":
                # Return after each move answers a question that move may have raised.
                for key in KEYS:
                    s.xdotool("key", "--delay", "15", key, "Return")
                dismiss_questions(s)
                left, top = s.origin
                s.xdotool("mousemove", left + TILE_ORIGINS[1] + TILE_SIZE // 2,
                          top + TILE_ORIGINS[2] + TILE_SIZE // 2)
                s.xdotool("click", "3")
                code = s.wait_game_exit("a right click on a tile", SLOW)
            else:
                s.x("wmctrl", "-i", "-c", hex(s.window))
                code = s.wait_game_exit("the window manager closed its window", SLOW)
            check(code == 0, f"the game under valgrind exited with {code}: {s.game_stderr()}")
            with open(report_path, encoding="utf-8", errors="replace") as f:
                report = f.read()
            summary = re.findall(r"definitely lost: .*", report)
            log("memcheck:", summary[-1] if summary else "no leak summary")
            faults = faults_in_own_code(report)
            check(not faults, "memcheck found faults in the game's own code:\n\n" +
                  "\n\n".join(faults[:5]))
    return case


if __name__ == "__main__":
    run_cases([
        ("memcheck: keys, then the collapse", memcheck("collapse")),
        ("memcheck: closed by the window manager", memcheck("close")),
    ])

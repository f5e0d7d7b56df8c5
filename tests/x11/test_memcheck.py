"""The real game under valgrind's memcheck on X: a few hundred keys and the right-click collapse, then a run closed by the window manager. Nothing the game's own code allocates may be definitely lost, and no invalid memory access may pass through the game's own code."""

import os
import re
import time

from layout import TILE_ORIGINS, TILE_SIZE
from runner import TestFailure, check, log, run_cases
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


def collapse(s):
    """Right-clicks the tile under the pointer until the game exits, and returns its exit code.
    Valgrind may still be working through the keys when the click is sent: a question raised by
    one of them then blocks the click, so it is answered and the click sent again."""
    for _ in range(len(KEYS)):
        s.xdotool("click", "3")
        ended = s.wait_for(lambda: "exit" if not s.game_running() else
                           "question" if s.questions() else None,
                           "the game did not exit after a right click on a tile", SLOW, 0.5)
        if ended == "exit":
            return s.wait_game_exit("a right click on a tile")
        log("a question came up after the right click: answering it and clicking again")
        dismiss_questions(s)
    raise TestFailure("the game did not exit after a right click on a tile")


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
                code = collapse(s)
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

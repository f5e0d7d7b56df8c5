"""The X server going away under the running game: one clear line on stderr and exit code 255 (-1), as any fatal error, never Qt's own exit code 1."""

import signal

from runner import check, run_cases
from session import Session

FATAL_EXIT = 255


def server_lost(how):
    def case(binary):
        with Session(binary) as s:
            s.start_game()
            s.settle_with_move()
            s.xvfb.send_signal(how)
            s.xvfb.wait(10)
            code = s.wait_game_exit("its X server ended")
            stderr = s.game_stderr()
            check(code == FATAL_EXIT,
                  f"the game exited with {code} when its X server ended, expected {FATAL_EXIT}; "
                  f"stderr:\n{stderr}")
            lines = stderr.splitlines()
            check(len(lines) == 1 and "X server" in lines[0],
                  f"the game should say in one line that the X server is gone, printed:\n"
                  f"{stderr!r}")
    return case


if __name__ == "__main__":
    run_cases([
        ("X server ended with SIGTERM", server_lost(signal.SIGTERM)),
        ("X server killed", server_lost(signal.SIGKILL)),
    ])

"""How long the end-to-end tests wait for the game, and the one polling wait they all use."""

import time

from runner import TestFailure

# How long to wait for the game to react before calling it a hang. These bounds only catch a
# hang and claim nothing about speed: on a busy machine a screenshot alone can take seconds.
REACT_TIMEOUT = 30.0
WINE_START_TIMEOUT = 60.0
# After a key that must do nothing: how long to give a wrong reaction the chance to show.
SETTLE = 0.8


def wait_for(probe, message, timeout=REACT_TIMEOUT, interval=0.05):
    """Polls probe() until it returns something true, and returns that; fails with message once
    timeout seconds have gone by."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(message)
        time.sleep(interval)

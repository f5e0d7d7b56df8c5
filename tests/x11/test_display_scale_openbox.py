"""The game at display scales other than 1 under a window manager (openbox), which moves the window itself and counts in device pixels: drags move the window exactly as far as the mouse went, and the collapse closes it towards its own centre."""

from display_scales import cases
from runner import run_cases

if __name__ == "__main__":
    run_cases(cases(window_manager=True))

"""The game at display scales other than 1, set by Qt's scale factor or by the X resources' Xft.dpi: a drag moves the window exactly as far as the mouse went, and the collapse closes the window towards its own centre. Under a window manager, which takes positions in device pixels, and without one."""

from display_scales import cases
from runner import run_cases


if __name__ == "__main__":
    run_cases(cases(window_manager=False))

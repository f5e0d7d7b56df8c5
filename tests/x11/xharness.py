"""The end-to-end tests' helpers under their old single name, kept while tests move to the modules that hold them: layout, screen, rules, session, pointer, runner and xvfb. New tests import from those."""

from layout import (FIRST_TILE_OFFSET, HORIZONTAL_DIVISOR, SCREEN_HEIGHT, SCREEN_WIDTH, TILE_GAP,
                    TILE_ORIGINS, TILE_SIZE, TITLE, VERTICAL_DIVISOR, WINDOW_LEFT, WINDOW_SIZE,
                    WINDOW_TOP, share_of_free_space, window_place)
from pointer import drag, drag_window
from rules import format_board, is_lost, merge_line, move, spawn_error
from runner import TestFailure, check, log, run_cases, seed_from_env
from screen import (BACKGROUND, EMPTY, TEXT_BLUE, TILE_COLOURS, TILE_PROBES, VALUE_OF_COLOUR,
                    Image, read_board)
from session import REACT_TIMEOUT, SETTLE, WINE_START_TIMEOUT, Session, game_command

__all__ = [
    "FIRST_TILE_OFFSET", "HORIZONTAL_DIVISOR", "SCREEN_HEIGHT", "SCREEN_WIDTH", "TILE_GAP",
    "TILE_ORIGINS", "TILE_SIZE", "TITLE", "VERTICAL_DIVISOR", "WINDOW_LEFT", "WINDOW_SIZE",
    "WINDOW_TOP", "share_of_free_space", "window_place", "drag", "drag_window", "format_board",
    "is_lost", "merge_line", "move", "spawn_error", "TestFailure", "check", "log", "run_cases",
    "seed_from_env", "BACKGROUND", "EMPTY", "TEXT_BLUE", "TILE_COLOURS", "TILE_PROBES",
    "VALUE_OF_COLOUR", "Image", "read_board", "REACT_TIMEOUT", "SETTLE", "WINE_START_TIMEOUT",
    "Session", "game_command",
]

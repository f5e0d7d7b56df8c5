"""Ending the game: a right-button click on any tile collapses the window and exits with code 0, one on the background does nothing; closing the window through the window manager exits with code 0 too."""

from layout import TILE_ORIGINS, TILE_SIZE
from runner import check, run_cases
from session import Session


def right_click(s, client_point):
    left, top = s.origin
    s.xdotool("mousemove", left + client_point[0], top + client_point[1])
    s.xdotool("click", 3)


def right_click_on_tile(row, col):
    def case(binary):
        with Session(binary) as s:
            s.start_game()
            # A right click on the background changes nothing: in the gap where four tiles meet,
            # and in the margin.
            for point in ((159, 159), (8, 300)):
                right_click(s, point)
                s.expect_unchanged(f"a right click on the background at {point}")
            # The press alone does nothing; the release over the tile ends the game.
            left, top = s.origin
            s.xdotool("mousemove", left + TILE_ORIGINS[col] + TILE_SIZE // 2,
                      top + TILE_ORIGINS[row] + 20)
            s.xdotool("mousedown", 3)
            s.expect_unchanged("a right-button press on a tile")
            s.xdotool("mouseup", 3)
            code = s.wait_game_exit("a right click on a tile")
            check(code == 0, f"the game exited with {code} after a right click on a tile: "
                             f"{s.game_stderr()}")
            check(not s.search("^Quillomar_2048$"), "the window is still there after the exit")
    return case


def close_through_window_manager(binary):
    with Session(binary, window_manager=True) as s:
        s.start_game()
        # wmctrl asks the window manager to close the window, as its close button would.
        s.x("wmctrl", "-i", "-c", hex(s.window))
        code = s.wait_game_exit("the window manager closed its window")
        check(code == 0, f"the game exited with {code} when its window was closed: "
                         f"{s.game_stderr()}")


if __name__ == "__main__":
    run_cases([
        ("right click on the top-left tile", right_click_on_tile(0, 0)),
        ("right click on the bottom-right tile", right_click_on_tile(3, 3)),
        ("close through the window manager", close_through_window_manager),
    ])

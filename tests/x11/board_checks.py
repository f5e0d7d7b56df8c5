"""What the board on the screen must show after a key: read from screenshots and checked against the rules' model of the move."""

import time

from rules import format_board, move, spawn_error
from runner import TestFailure, check
from screen import read_board
from waits import SETTLE, wait_for


class BoardChecks:
    """The Session's part that reads and checks the board. It reads the board in its
    screenshot() at origin and scale, keeps the last board read and checked in board, and
    tells a game gone (game_running, game_stderr) or a window gone (find_window against
    window) from a wrong board."""

    def read_board(self, image=None, origin=None):
        """The board in a screenshot (a new one if none is given) of the window at origin (by
        default where the board is read); None while it cannot be read whole."""
        return read_board(image or self.screenshot(), origin or self.origin, self.scale)

    def read_stable_board(self):
        """A board that two screenshots in a row agree on."""
        first = self.read_board()
        if first is None:
            return None
        second = self.read_board()
        return second if second == first else None

    def expect_move(self, key, direction):
        """Sends a key release for a move and checks the board shows that move of the previous
        board, plus one new tile if anything moved."""
        self.key(key)
        return self.expect_moved(direction, key)

    def expect_moved(self, direction, what, unless=None):
        """Checks the board now shows the move of the last board read in the given direction,
        plus one new tile if anything moved, and no more than that. unless: a probe for
        something that may come instead and cover the board (the end-of-game question); once it
        returns something true the board is not read, and None is returned."""
        before = self.board
        moved = move(before, direction)
        if moved == before:
            # A move that changes nothing must leave the board exactly as it was; give a wrong
            # spawn the chance to show.
            time.sleep(SETTLE)
            after = wait_for(self.read_stable_board, "the board could not be read")
            check(after == before,
                  f"{what} ({direction}) could not move anything yet changed the board\n"
                  f"before:\n{format_board(before)}\nafter:\n{format_board(after)}")
        else:
            seen = []

            def settled():
                # A game that has gone shows no board however long one waits.
                if not self.game_running():
                    raise TestFailure("")
                if unless is not None and unless():
                    return "unless"
                board = self.read_stable_board()
                seen.append(board)
                return board if board is not None and spawn_error(moved, board) is None else None

            try:
                after = wait_for(settled, "")
                if after == "unless":
                    return None
            except TestFailure:
                check(self.game_running(), f"{what} ({direction}): the game exited with "
                                           f"{self.game.returncode}: {self.game_stderr()}")
                last = next((b for b in reversed(seen) if b is not None), None)
                reason = spawn_error(moved, last) if last else "no board could be read"
                raise TestFailure(
                    f"{what} ({direction}): the board is not the move plus one new tile: "
                    f"{reason}\nbefore:\n{format_board(before)}\n"
                    f"expected move:\n{format_board(moved)}\nshown:\n{format_board(last)}"
                ) from None
        self.board = after
        return after

    def expect_unchanged(self, what):
        """Checks the board and the window are as they were after something that must not
        move anything."""
        time.sleep(SETTLE)
        check(self.game_running(), f"the game exited after {what}: {self.game_stderr()}")
        check(self.find_window() == self.window, f"the window went away after {what}")
        after = wait_for(self.read_stable_board, "the board could not be read")
        check(after == self.board,
              f"{what} changed the board\nbefore:\n{format_board(self.board)}\n"
              f"after:\n{format_board(after)}")

    def settle_with_move(self):
        """Makes one move that changes the board and checks it. Key events are handled in order,
        so a stray move made by anything sent before shows up here as a wrong board."""
        for key, direction in (("Left", "left"), ("Right", "right"), ("Up", "up"),
                               ("Down", "down")):
            if move(self.board, direction) != self.board:
                return self.expect_move(key, direction)
        raise TestFailure("no move can change the board\n" + format_board(self.board))

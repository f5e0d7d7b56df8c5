"""Playing with the Orca screen reader: a D-Bus session, the AT-SPI bus and Orca (no synthesiser; it writes what it would speak to its debug file) beside the game on Xvfb. What Orca says is checked against the board read back from the screen."""

import os
import pty
import random
import re
import subprocess
import sys
import threading
import tty

from process_group import ProcessGroup
from rules import count_tiles, format_board, is_lost, move, spawn_error
from runner import TestFailure, check, run_cases, seed_from_env
from session import CALLER_SESSION, Session

KEYS = {"left": "Left", "right": "Right", "up": "Up", "down": "Down"}
# Orca has much to do at start on a loaded machine: a generous bound, not a claim about speed.
ORCA_TIMEOUT = 60.0
# A line Orca would speak; the voice settings may follow it, alone or in a list.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\[?\{.*\}\]?)?$")
LOST_TEXT = "Sorry你输了，是否再来一次？"
# A game played to its end with the moves that merge least is lost long before this.
MOST_MOVES = 400


def place(row, column):
    return f"row {row + 1}, column {column + 1}"


def merges(before, slid):
    """The merges of a move as the game words them, from the tiles that are gone: a merged tile
    does not merge again, so counting up from the smallest value, the tiles missing of a value,
    less those a merge below made, met in pairs."""
    def counts(board):
        found = {}
        for row in board:
            for value in row:
                if value:
                    found[value] = found.get(value, 0) + 1
        return found
    had, has, made, parts = counts(before), counts(slid), {}, []
    for value in sorted(had):
        pairs = (had[value] + made.get(value, 0) - has.get(value, 0)) // 2
        if pairs > 0:
            made[value * 2] = pairs
            parts.append(f"two {value}s made {value * 2}" if pairs == 1
                         else f"{pairs} pairs of {value}s made {value * 2}s")
    return ", ".join(parts)


def move_sentence(direction, before, after):
    """What the game must say after a move key, given the boards read before and after it."""
    name = direction.capitalize()
    slid = move(before, direction)
    if slid == before:
        return f"{name}: no move"
    parts = [merges(before, slid)] if merges(before, slid) else []
    parts += [f"new {after[r][c]} at {place(r, c)}" for r in range(4) for c in range(4)
              if not slid[r][c] and after[r][c]]
    return f"{name}: " + "; ".join(parts)


def new_game_sentence(board):
    return "New game: " + "; ".join(f"{board[r][c]} at {place(r, c)}" for r in range(4)
                                    for c in range(4) if board[r][c])


def own_process_namespace():
    """The command prefix that runs a program in a process namespace of its own, where it sees
    no process but its own, and why there is none if none can be had. Orca refuses to start
    beside another Orca of the same user, which it looks for among the processes it sees
    (pgrep -u USER -x orca); in its own namespace the test's Orca finds none, leaves the user's
    own reader alone and is found by none. Root makes the namespace itself; another user makes
    it inside a user namespace of its own, mapped to the same user."""
    base = ["unshare", "--pid", "--fork", "--mount-proc"]
    tried = []
    for prefix in ([base] if os.geteuid() == 0 else []) + [
            base + ["--user", "--map-current-user"]]:
        try:
            result = subprocess.run([*prefix, "true"], capture_output=True, text=True,
                                    timeout=30)
        except OSError as error:
            tried.append(f"{' '.join(prefix)}: {error.strerror}")
            continue
        if result.returncode == 0:
            return prefix, None
        tried.append(f"{' '.join(prefix)}: {result.stderr.strip()}")
    return None, "; ".join(tried)


APART, APART_REASON = None, "not looked for"


class ScreenReader:
    """A D-Bus session and the accessibility bus for the Session's display, and Orca once started;
    what Orca would say is read from its debug file. Ended with the session."""

    def __init__(self, session):
        self.session = session
        home = os.path.join(session.tmp, "home")
        os.mkdir(home)
        # Nothing of the person running the tests is read or written: a home of its own, and
        # settings kept in memory.
        env = dict(session.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), GSETTINGS_BACKEND="memory")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=session.log_file("dbus.log"))
        session.servers.append(bus)
        address = bus.stdout.readline().decode().strip()
        check(address, "dbus-daemon printed no address")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        session.servers.append(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=session.log_file("at-spi.log")))
        # Orca writes its debug file through a buffer it flushes only at exit, but line by line
        # to a terminal: so it gets one, and what it writes is collected from the other end.
        self.spoken = []
        self.started = False
        self.debug_lock = threading.Lock()
        master, slave = pty.openpty()
        tty.setraw(slave)
        self.debug_path = os.ttyname(slave)
        # The reader keeps the terminal's far end open too, so it ends only with the test.
        threading.Thread(target=self._collect, args=(master,), daemon=True).start()
        self.prefs = os.path.join(home, "orca")
        os.mkdir(self.prefs)
        session.env = env
        self.heard = 0  # lines of speech already matched

    def start(self):
        """Starts Orca in a process namespace of its own and waits until it has."""
        session = self.session
        check(APART is not None, f"no namespace for Orca: {APART_REASON}")
        orca = subprocess.Popen(
            [*APART, "orca", "-u", self.prefs, "--debug-file", self.debug_path],
            env=session.env, stdin=subprocess.DEVNULL, stdout=session.log_file("orca.out"),
            stderr=subprocess.STDOUT, start_new_session=True)
        # Ended before the bus it talks over, with all it started in its namespace.
        self.orca = ProcessGroup(orca)
        session.servers.insert(0, self.orca)

        def up():
            check(self.orca.poll() is None,
                  f"Orca exited with {orca.returncode}: {self.output()}")
            return self.started
        session.wait_for(up, "Orca did not start", ORCA_TIMEOUT)

    def output(self):
        with open(os.path.join(self.session.tmp, "orca.out"), errors="replace") as f:
            return f.read().strip()

    def _collect(self, master):
        """Keeps what Orca would say, and whether it has started, from its debug output."""
        pending = b""
        # QUILLOMAR_ORCA_DEBUG=<file> keeps all Orca wrote, to see why it said what it said.
        keep_path = os.environ.get("QUILLOMAR_ORCA_DEBUG")
        keep = open(keep_path, "ab") if keep_path else None
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return
            if not chunk:
                return
            if keep:
                keep.write(chunk)
                keep.flush()
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                text = line.decode("utf-8", errors="replace")
                spoken = SPOKEN.search(text)
                with self.debug_lock:
                    if spoken:
                        self.spoken.append(spoken.group(1))
                    self.started = self.started or "ORCA: Startup complete" in text

    def speech(self):
        with self.debug_lock:
            return list(self.spoken)

    def wait_for_speech(self, wanted, what, timeout=ORCA_TIMEOUT):
        """Waits for a line of speech after those already matched for which wanted(text) holds;
        returns it, and the lines after it are what comes next."""
        def found():
            lines = self.speech()
            for i in range(self.heard, len(lines)):
                if wanted(lines[i]):
                    self.heard = i + 1
                    return lines[i]
            return None
        try:
            return self.session.wait_for(found, "", timeout)
        except TestFailure:
            raise TestFailure(f"Orca did not say {what}; it said, from the last match on:\n" +
                              "\n".join(f"    {line}" for line in self.speech()[self.heard:])
                              ) from None

    def next_said(self, what):
        """The first line of speech after those already matched, whatever it says."""
        return self.wait_for_speech(lambda text: True, what)

    def expect_said(self, sentence, what):
        """The sentence as Orca speaks it: a full stop added, and the role first when it comes
        as a notification."""
        def same(text):
            text = text.rstrip(".")
            return sentence.rstrip(".") in (text, text.removeprefix("notification "))
        return self.wait_for_speech(same, f"{what}: {sentence!r}")


def started(binary, reader_first=True):
    """A session with Orca and the game running, Orca started first or last."""
    s = Session(binary)
    try:
        reader = ScreenReader(s)
        if reader_first:
            reader.start()
        s.start_game()
        if not reader_first:
            reader.start()
        return s, reader
    except BaseException:
        s.close()
        raise


def play_move(s, reader, direction):
    before = s.board
    slid = move(before, direction)
    s.key(KEYS[direction])
    if slid == before:
        after = s.expect_moved(direction, KEYS[direction])
    else:
        # The move that loses brings the end box over the board: it is moved aside (there is no
        # window manager to mind) so the board can be read.
        def settled():
            for box in s.search("^温馨提示!$"):
                s.xdotool("windowmove", "--sync", str(box), 0, 0)
            board = s.read_stable_board()
            return board if board and spawn_error(slid, board) is None else None
        after = s.board = s.wait_for(settled, f"the move {direction} did not show on\n"
                                              f"{format_board(before)}")
    reader.expect_said(move_sentence(direction, before, after),
                       f"the move {direction} of\n{format_board(before)}\nto\n"
                       f"{format_board(after)}\n")
    return after


def least_merging(rng, board):
    """A move that changes the board and merges as little as it can: the board fills soonest."""
    moving = [d for d in KEYS if move(board, d) != board]
    fewest = min(count_tiles(board) - count_tiles(move(board, d)) for d in moving)
    return rng.choice([d for d in moving
                       if count_tiles(board) - count_tiles(move(board, d)) == fewest])


def board_on_start(binary):
    # Orca lands on the board at start: the window's caption, the board's name, that it is a
    # table of 4 by 4, and its two tiles.
    s, reader = started(binary)
    with s:
        reader.expect_said("Quillomar_2048 frame", "the window at start")
        reader.expect_said("Quillomar_2048", "the board's name at start")
        reader.expect_said("table with 4 rows 4 columns", "the board's role at start")
        reader.expect_said(new_game_sentence(s.board), "the board at start")


def reader_started_late(binary):
    # Orca started while the game already runs finds its window and speaks the moves.
    s, reader = started(binary, reader_first=False)
    with s:
        reader.expect_said("Quillomar_2048 frame", "the window, found when it started")
        play_move(s, reader, least_merging(random.Random(0), s.board))


def every_move_spoken(binary):
    # One sentence per key, right for the board on the screen, "no move" included, until the game
    # is lost; then the end box, and the new game after Yes.
    rng = random.Random(seed_from_env())
    s, reader = started(binary)
    with s:
        reader.expect_said(new_game_sentence(s.board), "the board at start")
        no_move_said = 0
        for _ in range(MOST_MOVES):
            still = [d for d in KEYS if move(s.board, d) == s.board]
            if still and no_move_said < 2:
                # Twice, so the same sentence twice in a row is heard both times.
                direction = still[0]
                play_move(s, reader, direction)
                play_move(s, reader, direction)
                no_move_said += 2
            play_move(s, reader, least_merging(rng, s.board))
            if is_lost(s.board):
                break
        check(is_lost(s.board), f"no loss after {MOST_MOVES} moves:\n{format_board(s.board)}")
        check(no_move_said, "no board came up on which a key could not move")
        reader.wait_for_speech(lambda text: LOST_TEXT in text, "the lost box's text")
        boxes = s.wait_for(lambda: s.search("^温馨提示!$"), "the lost box did not appear")
        s.xdotool("windowfocus", "--sync", str(boxes[0]))
        s.key("Return")
        board = s.wait_for(lambda: (lambda b: b if b and count_tiles(b) == 2 else None)(
            s.read_stable_board()), "Yes did not start a new game")
        reader.expect_said(new_game_sentence(board), "the new game after Yes")


# Orca's flat review, driven by its desktop keys: the keypad's 7 reads the line above, 9 the line
# below, and at the top or the bottom either says nothing. Only these two: should Orca answer a
# key too late, the game gets it too, and it moves on none of them (the keypad's 8, Orca's
# "current line", is an arrow up to the game). Each step: a key, and the row of the board it
# reads, if any. From the top row it goes down past the bottom and back up past the top, so a
# line above the first row, below the last or between them would be heard; it ends on the top row.
REVIEW_STEPS = [("KP_Home", None), ("KP_Page_Up", 1), ("KP_Page_Up", 2), ("KP_Page_Up", 3),
                ("KP_Page_Up", None), ("KP_Home", 2), ("KP_Home", 1), ("KP_Home", 0),
                ("KP_Home", None), ("KP_Page_Up", 1), ("KP_Home", 0)]


def review_rows(s, reader, what):
    """Reads the board through flat review, from its top row on, and checks every line heard
    against the board on the screen."""
    for key, row in REVIEW_STEPS:
        s.key(key)
        if row is None:
            continue
        wanted = " ".join(f"{place(row, c)}: {s.board[row][c] or 'empty'}" for c in range(4))
        # Orca joins the cells of a line with a space; the cells' text pads them with more.
        heard = " ".join(reader.next_said(f"row {row + 1} {what}").split())
        check(heard == wanted, f"flat review {what} read\n    {heard}\nfor row {row + 1} of\n"
                               f"{format_board(s.board)}")


def flat_review(binary):
    # Flat review reads the 16 cells in 4 lines, row by row, and nothing else of the window; after
    # a move, still in flat review, the new values.
    s, reader = started(binary)
    with s:
        reader.expect_said(new_game_sentence(s.board), "the board at start")
        review_rows(s, reader, "at start")
        play_move(s, reader, least_merging(random.Random(0), s.board))
        review_rows(s, reader, "after a move")


def descendants(accessible):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child)


def accessible_tree(binary):
    # What any AT-SPI client finds, read through pyatspi after one move: a frame named by the
    # caption, in it one focused table of 16 cells with the values on the screen, row by row;
    # nothing else that shows has a name, and the buttons under the background do not show.
    s, reader = started(binary)
    with s:
        play_move(s, reader, least_merging(random.Random(0), s.board))
        # pyatspi finds the accessibility bus through the session bus or the X display's root
        # window, both taken from this process's own environment: the test's, not the caller's.
        for name in CALLER_SESSION:
            os.environ.pop(name, None)
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = s.env[name]
        import pyatspi  # only now: it joins the bus it finds at import

        def showing(accessible):
            return accessible.getState().contains(pyatspi.STATE_SHOWING)

        apps = [a for a in pyatspi.Registry.getDesktop(0) if a and a.name == "quillomar-2048"]
        check(len(apps) == 1, f"{len(apps)} applications named quillomar-2048")
        frames = [f for f in apps[0] if f.getRole() == pyatspi.ROLE_FRAME]
        check([f.name for f in frames] == ["Quillomar_2048"], f"frames: {frames}")
        everything = list(descendants(frames[0]))
        tables = [a for a in everything if a.getRole() == pyatspi.ROLE_TABLE]
        check(len(tables) == 1, f"{len(tables)} tables in the window")
        table = tables[0]
        check(table.name == "Quillomar_2048", f"the table is named {table.name!r}")
        state = table.getState()
        check(all(state.contains(x) for x in (pyatspi.STATE_FOCUSED, pyatspi.STATE_FOCUSABLE,
                                              pyatspi.STATE_SHOWING)),
              f"the table's states: {state.getStates()}")
        grid = table.queryTable()
        check((grid.nRows, grid.nColumns) == (4, 4), f"{grid.nRows} x {grid.nColumns} table")
        cells = list(table)
        wanted = [f"{place(r, c)}: {s.board[r][c] or 'empty'}" for r in range(4) for c in range(4)]
        check([c.name for c in cells] == wanted, "the cells read\n" +
              "\n".join(c.name for c in cells) + f"\nwhile the screen shows\n{format_board(s.board)}")
        check(all(c.getRole() == pyatspi.ROLE_TABLE_CELL and showing(c) for c in cells),
              "a cell is not a showing table cell")
        # A cell's text is what a review of the screen reads anew: its name, padded out.
        texts = [c.queryText().getText(0, -1) for c in cells]
        check([t.rstrip() for t in texts] == wanted and len(set(map(len, texts))) == 1,
              f"the cells' texts: {texts}")
        buttons = [a for a in everything if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        check(len(buttons) == 2 and not any(showing(b) for b in buttons),
              f"buttons and whether they show: {[(b.name, showing(b)) for b in buttons]}")
        named = [(a.getRoleName(), a.name) for a in everything if showing(a) and a.name]
        check(named == [("table", table.name)] + [("table cell", c.name) for c in cells],
              f"named and showing: {named}")


if __name__ == "__main__":
    APART, APART_REASON = own_process_namespace()
    if APART is None:
        # CTest reads this line as a skip: without a namespace the test's Orca would meet, or
        # be taken for, another Orca of the same user.
        print(f"SKIPPED: Orca cannot be started apart from other screen readers: {APART_REASON}")
        sys.exit(0)
    run_cases([
        ("the board on start", board_on_start),
        ("the accessible tree", accessible_tree),
        ("a reader started after the game", reader_started_late),
        ("flat review reads the board", flat_review),
        ("every move spoken, the end box and a new game", every_move_spoken),
    ])

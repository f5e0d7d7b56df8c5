"""The Windows installer under Wine, as a player uses it: a silent install (/S) for the current
user, the Start-menu shortcut to the installed game (which shows its icon and none of its hidden
buttons, and ends with exit code 0 on a right-click), the entry in Apps & features, and a silent
uninstall that leaves nothing behind. Runs in the Wine prefix of scripts/wine-session.sh.

Usage: test_windows_installer.py BUILD_DIR/quillomar-2048.exe
"""

import glob
import os
import re
import struct
import subprocess
import tempfile
import time

from layout import TILE_ORIGINS, TILE_SIZE
from runner import check, log, run_cases
from screen import BACKGROUND
from session import Session

PRODUCT = "Quillomar 2048"
PUBLISHER = "The Quillomar_2048 developers"
EXE = "quillomar-2048.exe"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\quillomar-2048"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
INSTALLED_FILES = {EXE, "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "Uninstall.exe"}
# The form's two buttons (left, top, width, height), which the background label covers.
BUTTONS = ((352, 16, 96, 40), (352, 72, 96, 40))
# Installing or uninstalling a few files; generous for a loaded machine.
SETUP_TIMEOUT = 120


def wine(*args, timeout=SETUP_TIMEOUT, env=None):
    return subprocess.run([os.environ.get("WINELOADER", "wine"), *args], capture_output=True,
                          text=True, timeout=timeout, env=env)


def registry_values(key):
    """{name: data} of one registry key, or None where the key does not exist."""
    result = wine("reg", "query", key)
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.splitlines():
        match = re.match(r"\s+(.*?)\s+(REG_\w+)\s+(.*)$", line)
        if match:
            values[match.group(1)] = match.group(3)
    return values


def unix_path(windows_path):
    """A path on Wine's drive C: as a path in the prefix."""
    check(windows_path[:3].upper() == "C:\\", f"{windows_path!r} is not on drive C:")
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *windows_path[3:].split("\\"))


def prefix_tree():
    """Every file and folder on Wine's drive C:, relative to it."""
    root = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    paths = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            paths.add(os.path.relpath(os.path.join(folder, name), root))
    return paths


def read_shortcut(path):
    """What a shell link names: {"target", "name", "relative path", "working dir", "arguments",
    "icon"} as far as it holds them. After the 76-byte header come the item list and the link
    information (where the target's local path is), each only where a flag says so and each led
    by its own size, then the strings in this order, each led by its length in characters."""
    data = open(path, "rb").read()
    check(len(data) >= 76 and struct.unpack_from("<I", data, 0)[0] == 76,
          f"{path} is not a shell link")
    flags = struct.unpack_from("<I", data, 20)[0]
    pos = 76
    if flags & 0x1:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    strings = {}
    if flags & 0x2:
        size, _, info_flags, _, base_offset = struct.unpack_from("<5I", data, pos)
        if info_flags & 0x1:
            end = data.index(b"\0", pos + base_offset)
            strings["target"] = data[pos + base_offset:end].decode("latin-1")
        pos += size
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "name"), (0x8, "relative path"), (0x10, "working dir"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            size = count * 2 if unicode else count
            raw = data[pos + 2:pos + 2 + size]
            # Wine counts the closing NUL in; Windows does not.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            pos += 2 + size
    return strings


def build_installer(build, scratch):
    result = subprocess.run(["cpack", "-G", "NSIS", "--config",
                             os.path.join(build, "CPackConfig.cmake"), "-B", scratch],
                            capture_output=True, text=True, timeout=300)
    check(result.returncode == 0, f"cpack -G NSIS failed: {result.stdout}{result.stderr}")
    installers = glob.glob(os.path.join(scratch, "*.exe"))
    check(len(installers) == 1, f"expected one installer, found {installers}")
    return installers[0]


def package_version(build):
    text = open(os.path.join(build, "CPackConfig.cmake")).read()
    return re.search(r'set\(CPACK_PACKAGE_VERSION "([^"]+)"\)', text).group(1)


def play_installed_game(game):
    with Session(game, window_manager=True) as s:
        s.start_game()
        # The taskbar's icon: Wine hands the window class's big and small icon to X.
        icons = re.findall(r"Icon \((\d+) x (\d+)\)",
                           s.x("xprop", "-id", str(s.window), "_NET_WM_ICON"))
        check(("16", "16") in icons and ("32", "32") in icons,
              f"the window's _NET_WM_ICON holds the sizes {icons}, not 16 and 32")

        # The hidden buttons stay hidden, also with the themed controls the manifest asks for and
        # the pointer over them: the margin above the tiles and the gap between the last two
        # columns, which both buttons cross, show the background.
        left, top = s.origin
        for x, y, width, height in BUTTONS:
            s.xdotool("mousemove", left + x + width // 2, top + y + height // 2)
            time.sleep(0.3)
        image = s.screenshot()
        gap = range(TILE_ORIGINS[2] + TILE_SIZE, TILE_ORIGINS[3])
        points = [(x, y) for x in range(352, 448) for y in range(16, TILE_ORIGINS[0])]
        points += [(x, y) for x in gap for _, top_y, _, height in BUTTONS
                   for y in range(top_y, top_y + height)]
        wrong = [(x, y, image.pixel(left + x, top + y)) for x, y in points
                 if image.pixel(left + x, top + y) != BACKGROUND]
        check(not wrong, f"{len(wrong)} pixels where the buttons lie are not the background, "
                         f"the first {wrong[:3]} (x, y, colour)")

        s.xdotool("mousemove", left + TILE_ORIGINS[1] + TILE_SIZE // 2,
                  top + TILE_ORIGINS[1] + TILE_SIZE // 2)
        s.xdotool("click", 3)
        code = s.wait_game_exit("a right click on a tile")
        check(code == 0, f"the installed game exited with {code}: {s.game_stderr()}")


def install_play_uninstall(game):
    check("WINEPREFIX" in os.environ, "no WINEPREFIX: run under scripts/wine-session.sh")
    build = os.path.dirname(game)
    version = package_version(build)
    check(registry_values(UNINSTALL_KEY) is None,
          f"{UNINSTALL_KEY} exists before the install: the prefix is not a fresh one")
    with tempfile.TemporaryDirectory(prefix="quillomar-installer-") as scratch:
        installer = build_installer(build, scratch)
        before = prefix_tree()

        result = wine(installer, "/S")
        check(result.returncode == 0, f"the silent install failed ({result.returncode}): "
                                      f"{result.stderr}")

    # ---- Apps & features
    entry = registry_values(UNINSTALL_KEY)
    check(entry is not None, f"the install made no entry {UNINSTALL_KEY}")
    location = entry.get("InstallLocation", "")
    log(f"installed in {location}")
    check(location.endswith(f"\\AppData\\Local\\Programs\\{PRODUCT}"),
          f"installed in {location!r}, not in the user's own programs folder")
    installed_exe = f"{location}\\{EXE}"
    uninstaller = f"{location}\\Uninstall.exe"
    for name, expected in (("DisplayName", PRODUCT), ("DisplayVersion", version),
                           ("Publisher", PUBLISHER), ("DisplayIcon", f"{installed_exe},0"),
                           ("UninstallString", f'"{uninstaller}"'),
                           ("QuietUninstallString", f'"{uninstaller}" /S')):
        check(entry.get(name) == expected,
              f"the entry's {name} is {entry.get(name)!r}, expected {expected!r}")
    folder = unix_path(location)
    check(set(os.listdir(folder)) == INSTALLED_FILES,
          f"the install folder holds {sorted(os.listdir(folder))}, expected "
          f"{sorted(INSTALLED_FILES)}")

    # ---- The Start-menu shortcut, with the game's icon, names the installed game, which plays.
    # (Wine's `start` hands back no exit code for a shortcut, so the game starts from its target.)
    shortcuts = glob.glob(os.path.join(
        os.environ["WINEPREFIX"], "drive_c", "users", "*", "AppData", "Roaming", "Microsoft",
        "Windows", "Start Menu", "Programs", f"{PRODUCT}.lnk"))
    check(len(shortcuts) == 1, f"expected one Start-menu shortcut, found {shortcuts}")
    shortcut = read_shortcut(shortcuts[0])
    for name in ("target", "icon"):
        check(shortcut.get(name) == installed_exe,
              f"the shortcut's {name} is {shortcut.get(name)!r}, not the installed game")
    play_installed_game(unix_path(shortcut["target"]))

    # ---- A silent uninstall leaves nothing behind
    result = wine(unix_path(uninstaller), "/S")
    check(result.returncode == 0, f"the silent uninstall failed ({result.returncode}): "
                                  f"{result.stderr}")
    # The uninstaller runs on from a copy of itself in the temporary folder; it removes the
    # install folder last.
    deadline = time.monotonic() + SETUP_TIMEOUT
    while os.path.exists(folder) and time.monotonic() < deadline:
        time.sleep(0.2)
    check(registry_values(UNINSTALL_KEY) is None, "the uninstall left the Apps & features entry")
    # That copy cannot remove itself; it leaves itself to Windows to delete at the next start.
    pending = (registry_values(SESSION_MANAGER) or {}).get("PendingFileRenameOperations", "")
    left = sorted(path for path in prefix_tree() - before
                  if "\\" + path.replace("/", "\\") not in pending)
    check(not left, f"the uninstall left {left}")


if __name__ == "__main__":
    run_cases([("install, play from the Start menu, uninstall", install_play_uninstall)])

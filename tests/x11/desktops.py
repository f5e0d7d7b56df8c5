"""The desktops players run, started in a test's own Xvfb: KWin (on X11, and on Wayland with Xwayland), mutter on Wayland with Xwayland, sway, and xfwm4. A nested compositor draws its one output at the Xvfb's top-left corner and takes its keys and mouse from the Xvfb, so xdotool and screenshots on the Xvfb reach the game on any of them."""

import os
import pwd
import shutil
import subprocess

from process_group import ProcessGroup, Started
from runner import check
from window_managers import start_window_manager

# The size of a nested compositor's output window on the Xvfb.
OUTPUT = (1280, 900)
# sway refuses to run as root: as root, the test runs it (and the game, as the same user's
# session would) as this unprivileged user, made if it is missing.
SWAY_USER = "quillomar-e2e"


class Desktop:
    """What a started desktop offers: the environment its session hands to a program (the X
    display, the Wayland socket, the session bus), and the user the session runs as."""

    def __init__(self, env, user=None):
        self.env = env
        self.user = user

    def run(self, *command, **kwargs):
        """Runs a program in the desktop's session and returns what it printed."""
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=30, **self.user_args(), **kwargs)
        check(result.returncode == 0,
              f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def popen(self, command, env=None, **kwargs):
        return subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                **self.user_args(), **kwargs)

    def user_args(self):
        if self.user is None:
            return {}
        return {"user": self.user.pw_uid, "group": self.user.pw_gid, "extra_groups": []}


def session_env(s, env_file):
    """Waits for the environment a compositor handed to the program it started for the test
    (written by helper_script) and returns it; the helper is ended with the session."""
    def written():
        for server in (p.leader for p in s.servers if isinstance(p, ProcessGroup)):
            check(server.poll() is None, f"{server.args[-1]} exited with {server.returncode}")
        return os.path.exists(env_file)
    s.wait_for(written, "the desktop did not start its session's first program", timeout=60)
    with open(env_file, "rb") as f:
        fields = f.read().split(b"\0")
    env = dict(field.decode(errors="replace").split("=", 1) for field in fields if b"=" in field)
    s.servers.insert(0, Started(int(env.pop("QUILLOMAR_HELPER_PID"))))
    return env


def with_session_bus(s, command, log_name, env):
    """Starts a desktop in a session bus of its own, in a process group that the session ends,
    and waits for, before its Xvfb."""
    runner = subprocess.Popen(["dbus-run-session", "--", *command], env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=s.log_file(log_name), start_new_session=True)
    s.servers.append(ProcessGroup(runner))


def helper_script(folder):
    """A program for a compositor to start, written to the folder: it writes the environment it
    was given to a file there and waits. Returns the program's path and the file's."""
    env_file = os.path.join(folder, "session.env")
    path = os.path.join(folder, "session-helper")
    with open(path, "w") as f:
        f.write(f'#!/bin/sh\nQUILLOMAR_HELPER_PID=$$ env -0 > "{env_file}.tmp" && '
                f'mv "{env_file}.tmp" "{env_file}" && exec sleep 100000\n')
    os.chmod(path, 0o755)
    return path, env_file


def start_xfwm4(s):
    # Its own compositor on, as Xfce runs by default.
    start_window_manager(s, "xfwm4")
    return Desktop(dict(s.env))


def start_kwin_x11(s):
    start_window_manager(s, "kwin_x11")
    return Desktop(dict(s.env))


def start_kwin_wayland(s):
    # The package gives kwin_wayland a file capability (to raise its own limits) that a container
    # may refuse to execute; a copy carries none and runs the same.
    binary = os.path.join(s.tmp, "kwin_wayland")
    shutil.copyfile(shutil.which("kwin_wayland"), binary)
    os.chmod(binary, 0o755)
    helper, env_file = helper_script(s.tmp)
    env = dict(s.env, XDG_CONFIG_HOME=os.path.join(s.tmp, "config"), HOME=s.tmp)
    with_session_bus(
        s, [binary, "--x11-display", s.display, "--xwayland", "--socket", "quillomar-kwin",
            "--width", str(OUTPUT[0]), "--height", str(OUTPUT[1]), "--no-lockscreen",
            "--no-global-shortcuts", "--no-kactivities", helper], "kwin_wayland.log", env)
    return Desktop(session_env(s, env_file))


def start_mutter(s):
    helper, env_file = helper_script(s.tmp)
    # Its nested output takes the size of its one dummy monitor.
    env = dict(s.env, XDG_CONFIG_HOME=os.path.join(s.tmp, "config"), HOME=s.tmp,
               MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{OUTPUT[0]}x{OUTPUT[1]}")
    with_session_bus(s, ["mutter", "--nested", "--wayland", "--wayland-display",
                         "quillomar-mutter", "--", helper], "mutter.log", env)
    return Desktop(session_env(s, env_file))


def sway_user():
    """The user sway runs as: the test's own, or as root an unprivileged one made for it."""
    if os.geteuid() != 0:
        return None
    try:
        return pwd.getpwnam(SWAY_USER)
    except KeyError:
        # Another test run may be making it at the same moment; either way it is there next.
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                        "/usr/sbin/nologin", SWAY_USER], capture_output=True, timeout=30)
        return pwd.getpwnam(SWAY_USER)


def start_sway(s):
    user = sway_user()
    home = os.path.join(s.tmp, "sway")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, 0o700)
    helper, env_file = helper_script(home)
    config = os.path.join(home, "config")
    with open(config, "w") as f:
        f.write("xwayland enable\n"
                f"output * resolution {OUTPUT[0]}x{OUTPUT[1]}\n"
                f"exec {helper}\n")
    if user is not None:
        os.chmod(s.tmp, 0o711)
        for path in (home, runtime):
            os.chown(path, user.pw_uid, user.pw_gid)
        # The game runs as that user too, who may not reach the build: a clone in root's home
        # (mode 700) is out of its reach. It gets a copy in the session's own folder.
        copy = os.path.join(home, os.path.basename(s.binary))
        shutil.copy2(s.binary, copy)
        os.chmod(copy, 0o755)
        s.binary = copy
    env = {"PATH": s.env["PATH"], "DISPLAY": s.display, "HOME": home, "XDG_RUNTIME_DIR": runtime,
           "XDG_CONFIG_HOME": os.path.join(home, "config.d"),
           # The output is a window on the Xvfb, drawn without a GPU, and no input device but
           # the Xvfb's own keyboard and pointer.
           "WLR_BACKENDS": "x11", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
    desktop = Desktop(env, user)
    if user is not None:
        reach = subprocess.run(["test", "-x", s.binary, "-a", "-w", runtime], env=env,
                               capture_output=True, timeout=30, **desktop.user_args())
        check(reach.returncode == 0, f"{user.pw_name} cannot reach {s.binary} and {runtime}: "
              f"the folders above {s.tmp} must let other users through")
    s.servers.append(ProcessGroup(desktop.popen(["sway", "-c", config], stdout=subprocess.DEVNULL,
                                                stderr=s.log_file("sway.log"),
                                                start_new_session=True)))
    desktop.env = session_env(s, env_file)
    return desktop

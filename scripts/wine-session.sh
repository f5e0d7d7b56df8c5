#!/usr/bin/env bash
# Runs a command in a throw-away Windows session: a fresh Wine prefix under /tmp, a private Xvfb
# with openbox on it, and one wineserver kept up for the whole command, so the Windows programs
# it starts (tests, test discovery, the game) do not each pay for Wine's start. Everything is
# stopped and removed afterwards, whatever the command's result.
#
#   bash scripts/wine-session.sh COMMAND [ARGS...]
#
# The command sees WINEPREFIX, WINEDEBUG=-all, WINELOADER (the 64-bit loader), DISPLAY, a
# session bus (DBUS_SESSION_BUS_ADDRESS) and XDG_RUNTIME_DIR of the session's own.
set -euo pipefail

# The private Xvfb comes from the one start-up the end-to-end tests use too, which then runs this
# script again with DISPLAY naming it, and stops it after.
if [[ ${1:-} != --on-xvfb ]]; then
    # Nothing of the caller's desktop session reaches the programs run here.
    unset WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER \
        XDG_SESSION_TYPE
    exec python3 "$(dirname "$0")/../tests/x11/xvfb.py" bash "$0" --on-xvfb "$@"
fi
shift

scratch=$(mktemp -d /tmp/quillomar-wine.XXXXXX)
openbox_pid=
bus_pid=
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WINEPREFIX="$scratch/prefix"
export WINEDEBUG=-all
# No menu entries, file associations or Mono/Gecko installers in a prefix that lives minutes.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
WINELOADER=$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)
export WINELOADER

cleanup() {
    # Only what this session started: its wineserver (by prefix), openbox and the session bus (by
    # pid); the Xvfb goes after this script.
    if [[ -d "$WINEPREFIX" ]]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    if [[ -n "$openbox_pid" ]]; then
        kill "$openbox_pid" 2>/dev/null || true
        # A window manager still starting up may not act on TERM yet.
        for _ in $(seq 20); do
            kill -0 "$openbox_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$openbox_pid" 2>/dev/null || true
        wait "$openbox_pid" 2>/dev/null || true
    fi
    if [[ -n "$bus_pid" ]]; then
        kill "$bus_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# A session bus of the session's own, where its programs look for one.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
bus_pid=$(dbus-daemon --session --fork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
    --print-pid=1)

# Without a window manager Wine waits about 2 s for every message box to close.
# Its settings and cache in the session's own folder, not the caller's home.
XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
# A window mapped before openbox's start is over may never be managed: the first program waits
# until openbox answers a request.
python3 "$(dirname "$0")/../tests/x11/window_managers.py" openbox "$openbox_pid"

# One server for the whole session, kept up between programs (-p: persistent).
mkdir -p "$WINEPREFIX"
wineserver -p
"$WINELOADER" wineboot -i >/dev/null 2>&1

# Wine's desktop process (explorer) ends a second after the last program on the desktop, and the
# next program to start starts it again, handing it that program's own output. A test whose
# output the desktop process holds does not end, for CTest, until every other program has left
# the desktop (the 30 s time-out, with ctest -j2). So a console that waits on its input for the
# whole session stays on the desktop, and the desktop process is started here, with no test's
# output, in case the one wineboot started has already gone. Both end with the wineserver.
mkfifo "$scratch/keeper"
"$WINELOADER" cmd.exe <"$scratch/keeper" >/dev/null 2>&1 &
exec {keeper}>"$scratch/keeper"

# Faces the game's boxes and tiles ask for, on a machine without Windows' own fonts: the dialog
# face ("MS Shell Dlg") and the tiles' face, Microsoft YaHei by either of its names, all become
# a CJK face that has Latin letters and digits too.
# regedit reads a version 5 file as UTF-16, which keeps the Chinese name intact.
{
    printf '\xff\xfe'
    iconv -f UTF-8 -t UTF-16LE <<'EOF'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS Shell Dlg"="WenQuanYi Micro Hei"
"MS Shell Dlg 2"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"微软雅黑"="WenQuanYi Micro Hei"
EOF
} >"$scratch/fonts.reg"
"$WINELOADER" regedit /S "Z:${scratch//\//\\}\\fonts.reg" >/dev/null 2>&1
"$WINELOADER" explorer.exe /desktop >/dev/null 2>&1 </dev/null &

"$@"

#!/usr/bin/env bash
# Takes the screenshot the README and the AppStream metadata show, of the real game on a private
# Xvfb: the game started, a few moves played, the window cut out of the screen.
#
#   bash scripts/screenshot.sh [GAME [OUTPUT]]   (build/quillomar-2048, docs/screenshot.png)
#
# The tiles the game spawns follow the clock, so each run shows another board.
set -euo pipefail
if [[ ${1:-} != --on-xvfb ]]; then
    exec python3 "$(dirname "$0")/../tests/x11/xvfb.py" bash "$0" --on-xvfb "$@"
fi
shift
cd "$(dirname "$0")/.."
game=$(realpath "${1:-build/quillomar-2048}")
output=${2:-docs/screenshot.png}

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
"$game" </dev/null >/dev/null 2>&1 &
game_pid=$!
trap 'kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; rm -rf "$runtime"' EXIT

window=$(xdotool search --sync --onlyvisible --name '^Quillomar_2048$' | head -n 1)
# The fade-in takes about half a second; each key acts on its release.
sleep 1.5
for key in Left Up Right Up Left Down Left Up Left Up Right Up Left Up Left Down Left Up Right Up; do
    xdotool key "$key"
    sleep 0.2
done
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output"
echo "$output: ${WIDTH} x ${HEIGHT}"

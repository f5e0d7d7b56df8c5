#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all: the engine alone, then the game against the
# floor program on a private Xvfb and on Qt's offscreen platform. Prints Google Benchmark's table
# and, below it, every game figure divided by the floor's. Extra arguments go to both programs
# (for instance --benchmark_filter=Startup). Last, the right-click collapse's wall time under each
# X11 window manager installed (bench/collapse_bench.py, a private Xvfb per run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-bench"

bash scripts/install-deps.sh
cmake -S . -B "$build" -DQUILLOMAR_BENCH=ON -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target engine_bench display_bench quillomar-2048

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# Qt warns on every start without a runtime folder.
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# -noreset: a desktop always has other clients, so its X server never resets when the game's
# last connection closes. Without it Xvfb resets after every probe and the next start pays for it.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$scratch/display" \
    2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$scratch/display" ]] && break
    sleep 0.1
done
if [[ ! -s "$scratch/display" ]]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$scratch/display")"

echo "== Engine alone (Qt offscreen for the real Render) =="
"$build/bench/engine_bench" "$@"
echo
echo "== Game against the floor program (Xvfb $DISPLAY and offscreen) =="
"$build/bench/display_bench" "$@"
echo
echo "== The collapse under each X11 window manager =="
python3 bench/collapse_bench.py "$build/quillomar-2048"

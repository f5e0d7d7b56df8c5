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

bash scripts/install-deps.sh play test
cmake -S . -B "$build" -DQUILLOMAR_BENCH=ON -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target engine_bench display_bench quillomar-2048

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Qt warns on every start without a runtime folder.
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "== Engine alone (Qt offscreen for the real Render) =="
"$build/bench/engine_bench" "$@"
echo
echo "== Game against the floor program (a private Xvfb and offscreen) =="
python3 tests/x11/xvfb.py "$build/bench/display_bench" "$@"
echo
echo "== The collapse under each X11 window manager =="
python3 bench/collapse_bench.py "$build/quillomar-2048"

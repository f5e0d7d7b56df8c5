#!/usr/bin/env bash
# Builds the Windows game and its benchmark programs in Release with MinGW-w64 and measures them
# in one run under Wine: the game against the Win32 floor program, as ratios. Also prints the size
# of the game's .exe and the DLLs it imports, all of them Windows' own.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-windows-bench

bash scripts/install-deps.sh play test
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUILLOMAR_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target quillomar-2048 win32_bench

echo "quillomar-2048.exe: $(stat -c %s "$build/quillomar-2048.exe") bytes; it imports:"
x86_64-w64-mingw32-objdump -p "$build/quillomar-2048.exe" | sed -n 's/^\tDLL Name: /  /p'
bash scripts/wine-session.sh bash -c '"$WINELOADER" "$1"' _ "$build/bench/win32_bench.exe"

#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
cmake -S . -B build -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j2 --target quillomar-2048
exec ./build/quillomar-2048

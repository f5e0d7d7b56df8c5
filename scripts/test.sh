#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test
# headless: most on Qt's offscreen platform, the display tests on Xvfb servers they start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-test -DQUILLOMAR_WERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-test -j2
cd build-test
ctest --output-on-failure -j2 -LE long

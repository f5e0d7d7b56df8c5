#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test
# headless: most on Qt's offscreen platform, the end-to-end tests on Xvfb servers they start
# themselves. Then the offscreen suite again under AddressSanitizer + UndefinedBehaviorSanitizer
# and under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh

# suite BUILD_DIR CTEST_ARGS... -- CMAKE_ARGS...
suite() {
    local dir=$1
    shift
    local ctest_args=()
    while (($#)) && [[ $1 != -- ]]; do
        ctest_args+=("$1")
        shift
    done
    shift
    echo "== $dir"
    cmake -S . -B "$dir" -DQUILLOMAR_WERROR=ON -DBUILD_TESTING=ON "$@" >/dev/null
    cmake --build "$dir" -j2
    (cd "$dir" && ctest --output-on-failure -j2 "${ctest_args[@]}")
}

suite build-test -LE long --

# The sanitizers find their faults in the first few thousand random keys; the full 100,000 are
# played once, in the normal build.
export QUILLOMAR_KEYS=20000
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
suite build-asan -LE "long|x11|package" -- -DCMAKE_BUILD_TYPE=Debug \
    -DQUILLOMAR_SANITIZE=address,undefined

export TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/sanitizers/tsan.supp"
suite build-tsan -LE "long|x11|package" -- -DCMAKE_BUILD_TYPE=Debug -DQUILLOMAR_SANITIZE=thread

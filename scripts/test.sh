#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test
# headless: most on Qt's offscreen platform, the end-to-end tests on Xvfb servers they start
# themselves. Then the Windows build, cross-built with MinGW-w64 and tested under Wine, and the
# offscreen suite again under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh play test
bash scripts/lint.sh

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

# The same tests against the Win32 backend, in a throw-away Wine session (prefix, Xvfb, openbox,
# one wineserver), the end-to-end tests against the .exe, and the packages: the .exe's resources
# and the ZIP (windows_package_test), and the installer, installed, played from its Start-menu
# shortcut and uninstalled under Wine (x11_windows_installer). The random play is shorter here:
# every key costs Wine a few milliseconds more. The tests that make a Wine session of their own
# (x11_drag, x11_small_screen, x11_fuzz, x11_windows_dpi) run beside the others.
windows_start=$SECONDS
echo "== build-windows"
# Built without optimisation or debug information (build type None), the quickest to build: the
# Linux suites cover the optimised build, and these tests time nothing.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=None -DQUILLOMAR_WERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-windows -j2
QUILLOMAR_KEYS=3000 bash scripts/wine-session.sh bash -c 'cd build-windows &&
    ctest --output-on-failure -j2 -LE long'
echo "== build-windows took $((SECONDS - windows_start)) s"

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

#!/usr/bin/env bash
# Static analysis: clang-tidy with the checks in .clang-tidy over the project's own C++ sources as
# each backend builds them (the Linux build and the MinGW-w64 cross build, from their compile
# commands), then pyflakes over the Python tests and benchmarks. Any finding fails the script.
# Arguments narrow clang-tidy to those top-level folders, sources and headers alike, for instance
# `bash scripts/lint.sh engine ui`; with none it checks toolkit, engine, ui, app, tests and bench.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

folders=("$@")
((${#folders[@]})) || folders=(toolkit engine ui app tests bench)
# The folders of this tree only, so that nothing in a build folder or a system header counts.
scope="^$root/($(IFS='|' && echo "${folders[*]}"))/"
failed=0

# tidy BUILD_DIR [CLANG_TIDY_ARGS...]: configures the build (compile commands need no compiling)
# and runs clang-tidy on every source of the compile commands in scope, two at a time. Only the
# files with findings are printed, each file's findings together.
tidy() {
    local dir=$1
    shift
    echo "== clang-tidy: $dir"
    mapfile -t sources < <(python3 - "$dir/compile_commands.json" "$scope" <<'EOF'
import json, re, sys
commands, scope = sys.argv[1:]
for name in sorted({entry["file"] for entry in json.load(open(commands))}):
    if re.search(scope, name):
        print(name)
EOF
    )
    echo "${#sources[@]} sources"
    ((${#sources[@]})) || return 0
    printf '%s\0' "${sources[@]}" |
        xargs -0 -n1 -P2 bash -c 'out=$(clang-tidy "$@" 2>&1) || { printf "%s\n" "$out"; exit 1; }' \
            tidy -p "$dir" --quiet --warnings-as-errors='*' --header-filter="$scope" "$@" ||
        failed=1
}

cmake -S . -B build-lint -DBUILD_TESTING=ON -DQUILLOMAR_BENCH=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
tidy build-lint

cmake -S . -B build-lint-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DBUILD_TESTING=ON -DQUILLOMAR_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# clang knows the MinGW-w64 target but not where Debian keeps its headers: it gets the cross
# compiler's own include list instead of its guess (which adds the host's /usr/include), less
# GCC's builtin headers, for which clang has its own.
cross=$(python3 -c 'import json, shlex, sys
entry = json.load(open(sys.argv[1]))[0]
print(entry["arguments"][0] if "arguments" in entry else shlex.split(entry["command"])[0])' \
    build-lint-windows/compile_commands.json)
windows=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdlibinc)
while read -r include; do
    windows+=("--extra-arg=-isystem$include")
done < <("$cross" -x c++ -E -v /dev/null 2>&1 |
    sed -n '/<\.\.\.> search starts here/,/End of search list/{//!p}' |
    grep -vE '/gcc/[^/]+/[^/]+/include(-fixed)?$' | sed 's/^ *//')
((${#windows[@]} > 2)) || { echo "lint.sh: no include folders from $cross" >&2; exit 1; }
tidy build-lint-windows "${windows[@]}"

# Debian's python3-pyflakes installs it for Debian's own Python, whichever python3 comes first on
# the PATH.
echo "== pyflakes: tests bench"
/usr/bin/python3 -m pyflakes tests bench || failed=1

exit "$failed"

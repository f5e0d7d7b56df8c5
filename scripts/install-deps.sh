#!/usr/bin/env bash
# Installs whatever Debian packages of the named lists are missing (run as root):
#   install-deps.sh play        what building and playing the game need (packages-play.txt)
#   install-deps.sh play test   that and what the tests, benchmarks and Windows build need
# With no list named it installs both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
((${#lists[@]})) || lists=(play test)
files=()
for list in "${lists[@]}"; do
    file="$here/packages-$list.txt"
    if [[ ! -f $file ]]; then
        echo "install-deps.sh: no package list '$list' (expected $file)" >&2
        exit 2
    fi
    files+=("$file")
done
mapfile -t wanted < <(cat "${files[@]}" | grep -v '^\s*#' | grep -v '^\s*$')
missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

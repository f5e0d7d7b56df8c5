#!/usr/bin/env bash
# Makes the release files from a clean git tree, all named with the version of CMakeLists.txt's
# project(), into dist/: the Debian package, the Windows ZIP and setup .exe, the source tarball and
# SHA256SUMS. Everything is built from the committed sources alone (the tarball, unpacked), so the
# files match the tarball whatever else lies in the tree. Run as root on Debian 12, it first
# installs what the builds need.
#
#   bash scripts/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "release.sh: $root is not a git tree; the release is made from a git checkout" >&2
    exit 1
fi
if [[ -n $(git status --porcelain --untracked-files=normal) ]]; then
    echo "release.sh: the tree has changes that are not committed; commit or stash them first:" >&2
    git status --short >&2
    exit 1
fi

version=$(sed -n 's/^project([^)]*VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
if [[ -z $version ]]; then
    echo "release.sh: no VERSION in CMakeLists.txt's project()" >&2
    exit 1
fi
name=quillomar-2048-$version

if [[ $(id -u) -eq 0 ]]; then
    bash scripts/install-deps.sh play test
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"

echo "== $name: source tarball"
git archive --format=tar.gz --prefix="$name/" -o "$dist/$name.tar.gz" HEAD
tar -xzf "$dist/$name.tar.gz" -C "$scratch"
source="$scratch/$name"

echo "== $name: Debian package"
cmake -S "$source" -B "$scratch/linux" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$scratch/linux" -j2 --target quillomar-2048
(cd "$scratch/linux" && cpack -G DEB -B "$scratch/linux-packages" >/dev/null)
mv "$scratch"/linux-packages/*.deb "$dist/"

echo "== $name: Windows ZIP and setup"
cmake -S "$source" -B "$scratch/windows" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$scratch/windows" -j2 --target quillomar-2048
(cd "$scratch/windows" && cpack -B "$scratch/windows-packages" >/dev/null)
mv "$scratch/windows-packages/$name-windows-x86_64.zip" "$dist/"
# The installer says what it is in its name, beside the ZIP of the same version.
mv "$scratch/windows-packages/$name-windows-x86_64.exe" "$dist/$name-windows-x86_64-setup.exe"

(cd "$dist" && sha256sum -- *.deb *.zip *.exe *.tar.gz >SHA256SUMS)
echo "== dist/"
(cd "$dist" && ls -l)

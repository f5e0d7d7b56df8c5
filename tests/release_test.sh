#!/usr/bin/env bash
# The release command on a copy of the tree, committed afresh in a scratch folder: it refuses the
# copy while a file is changed or added and makes nothing, and from the clean copy it makes the
# Debian package, the Windows ZIP and setup .exe, the source tarball and SHA256SUMS in dist/, each
# named with the project's version and nothing else beside them; the sums hold, the package and
# the ZIP carry that version's game, and the tarball holds exactly the committed files.
# Usage: release_test.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$(cd "$1" && pwd)
version=$2
# shellcheck source=tests/shell_checks.sh
source "$(dirname "$0")/shell_checks.sh"

# The tree as it stands (tracked files and new ones that are not ignored), committed afresh.
tree="$scratch/tree"
mkdir "$tree"
(cd "$source_dir" && git ls-files -co --exclude-standard -z | xargs -0 tar -cf - --) |
    tar -xf - -C "$tree"
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=release-test -c user.email=release-test@localhost \
    commit -q -m "the tree under test"

# ---- A tree that is not clean is refused, with a message that says why, and nothing is made.
dirty_cases=(
    "a changed file:echo '# changed' >>CMakeLists.txt"
    "a new file:touch notes.txt"
)
for case in "${dirty_cases[@]}"; do
    what=${case%%:*}
    (cd "$tree" && eval "${case#*:}")
    if (cd "$tree" && bash scripts/release.sh >"$scratch/out.log" 2>"$scratch/err.log"); then
        fail "release.sh made a release from a tree with $what"
    elif ! grep -q "not committed" "$scratch/err.log"; then
        fail "release.sh refused a tree with $what without saying why: $(cat "$scratch/err.log")"
    fi
    [[ ! -e $tree/dist ]] || fail "release.sh left dist/ behind for a tree with $what"
    git -C "$tree" checkout -q -- . && git -C "$tree" clean -qfd
done

# ---- The clean tree
if ! (cd "$tree" && bash scripts/release.sh >"$scratch/release.log" 2>&1); then
    cat "$scratch/release.log" >&2
    echo "FAIL: release.sh failed on a clean tree" >&2
    exit 1
fi
dist="$tree/dist"
name=quillomar-2048-$version
deb=quillomar-2048_${version}_$(dpkg --print-architecture).deb
zip=$name-windows-x86_64.zip
setup=$name-windows-x86_64-setup.exe
tarball=$name.tar.gz
expected=$(printf '%s\n' "$deb" "$zip" "$setup" "$tarball" SHA256SUMS | sort)
made=$(cd "$dist" && ls -1 | sort)
[[ $made == "$expected" ]] || fail "dist/ holds:"$'\n'"$made"$'\n'"expected:"$'\n'"$expected"

if [[ -f $dist/SHA256SUMS ]]; then
    summed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort)
    [[ $summed == "$(grep -vx SHA256SUMS <<<"$expected")" ]] ||
        fail "SHA256SUMS names:"$'\n'"$summed"
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
fi
if [[ -f $dist/$deb ]]; then
    [[ $(dpkg-deb -f "$dist/$deb" Version) == "$version" ]] ||
        fail "the package's version is $(dpkg-deb -f "$dist/$deb" Version)"
    grep -q ' ./usr/games/quillomar-2048$' <<<"$(dpkg-deb -c "$dist/$deb")" ||
        fail "the package does not hold the game"
fi
if [[ -f $dist/$zip ]]; then
    grep -q 'quillomar-2048.exe' <<<"$(python3 -m zipfile -l "$dist/$zip")" ||
        fail "the ZIP does not hold quillomar-2048.exe"
fi
if [[ -f $dist/$setup ]]; then
    grep -q Nullsoft "$dist/$setup" || fail "$setup is not an NSIS installer"
fi
if [[ -f $dist/$tarball ]]; then
    in_tarball=$(tar -tzf "$dist/$tarball" | grep -v '/$' | sed "s|^$name/||" | sort)
    committed=$(git -C "$tree" ls-files | sort)
    [[ $in_tarball == "$committed" ]] ||
        fail "the tarball does not hold exactly the committed files under $name/:"$'\n'"$(
            diff <(echo "$committed") <(echo "$in_tarball") || true)"
fi

finish "release $version: all checks passed"

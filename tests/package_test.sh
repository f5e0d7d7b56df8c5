#!/usr/bin/env bash
# Packs the game with CPack and checks the .deb as a user would get it: the control file's fields
# and dependencies (against what dpkg-shlibdeps finds the binary needs), the program, menu entry
# and icon inside, an entry that desktop-file-validate accepts and whose Exec and Icon name what
# the package installs, the licence where Debian keeps it, and a program that unpacks executable.
# Nothing is installed on the machine.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
debs=("$scratch"/out/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    echo "FAIL: expected one .deb, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}

# ---- The control file
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quillomar-2048 ]] || fail "Package is '$(field Package)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] ||
    fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"

# The names of the packages a Depends-style list asks for, one per line, versions dropped.
names() { tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' -e '/^$/d' | sort -u; }
depends=$(field Depends | names)
for wanted in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libxcb1 fonts-wqy-microhei; do
    grep -qx "$wanted" <<<"$depends" || fail "Depends does not name $wanted: $(field Depends)"
done
# Every package dpkg-shlibdeps finds the binary linked against must be named: a library added to
# the build without a line in the list would leave the package uninstallable.
mkdir -p "$scratch/shlibs/debian"
echo "Source: quillomar-2048" >"$scratch/shlibs/debian/control"
needed=$(cd "$scratch/shlibs" && dpkg-shlibdeps -O "$build/quillomar-2048" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p' | names)
[[ -n $needed ]] || fail "dpkg-shlibdeps found no dependencies of the binary"
for package in $needed; do
    grep -qx "$package" <<<"$depends" || fail "Depends lacks $package, which the binary needs"
done

# ---- What the package holds
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/quillomar-2048 ./usr/share/applications/quillomar-2048.desktop \
    ./usr/share/icons/hicolor/scalable/apps/quillomar-2048.svg \
    ./usr/share/doc/quillomar-2048/copyright; do
    grep -qx "$path" <<<"$contents" || fail "the package does not hold $path"
done

# ---- Unpacked into a scratch root
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
[[ -f $root/usr/bin/quillomar-2048 && -x $root/usr/bin/quillomar-2048 ]] ||
    fail "usr/bin/quillomar-2048 is missing or not executable"
entry="$root/usr/share/applications/quillomar-2048.desktop"
if [[ -f $entry ]]; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the menu entry"
    value() { sed -n "s/^$1=//p" "$entry"; }
    [[ $(value Name) == "Quillomar 2048" ]] || fail "Name is '$(value Name)'"
    [[ $(value Terminal) == false ]] || fail "Terminal is '$(value Terminal)'"
    [[ $(value Categories) == "Game;LogicGame;" ]] || fail "Categories is '$(value Categories)'"
    # The menu starts the program and shows the icon that this package installs.
    [[ -x $root/usr/bin/$(value Exec | cut -d' ' -f1) ]] ||
        fail "Exec '$(value Exec)' is not the installed program"
    [[ -f $root/usr/share/icons/hicolor/scalable/apps/$(value Icon).svg ]] ||
        fail "Icon '$(value Icon)' is not the installed icon"
fi
copyright="$root/usr/share/doc/quillomar-2048/copyright"
if [[ -f $copyright ]]; then
    grep -q "^MIT License" "$copyright" && grep -q "The Quillomar_2048 developers" "$copyright" ||
        fail "usr/share/doc/quillomar-2048/copyright is not the game's MIT licence"
fi
icon="$root/usr/share/icons/hicolor/scalable/apps/quillomar-2048.svg"
if [[ -f $icon ]]; then
    xmllint --noout "$icon" || fail "the icon is not well-formed SVG"
fi

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb"): all checks passed"

#!/usr/bin/env bash
# Packs the game with CPack and checks the .deb as a user would get it: the control file's fields
# and dependencies (against what dpkg-shlibdeps finds the binary needs), the program, menu entry,
# icon, AppStream metadata, manual page and changelog inside, an entry that desktop-file-validate
# accepts and whose Exec and Icon name what the package installs, metadata that appstreamcli
# accepts and that launches that entry, the licence where Debian keeps it, a program that unpacks
# executable, and a package on which lintian finds no error or warning.
# Nothing is installed on the machine.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=tests/shell_checks.sh
source "$(dirname "$0")/shell_checks.sh"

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
app_id=example.c_seed_0777ecdc.quillomar_2048
for path in ./usr/games/quillomar-2048 ./usr/share/applications/$app_id.desktop \
    ./usr/share/metainfo/$app_id.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/quillomar-2048.svg \
    ./usr/share/man/man6/quillomar-2048.6.gz ./usr/share/doc/quillomar-2048/changelog.gz \
    ./usr/share/doc/quillomar-2048/copyright; do
    grep -qx "$path" <<<"$contents" || fail "the package does not hold $path"
done

# ---- Unpacked into a scratch root
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
[[ -f $root/usr/games/quillomar-2048 && -x $root/usr/games/quillomar-2048 ]] ||
    fail "usr/games/quillomar-2048 is missing or not executable"
entry="$root/usr/share/applications/$app_id.desktop"
if [[ -f $entry ]]; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the menu entry"
    value() { sed -n "s/^$1=//p" "$entry"; }
    [[ $(value Name) == "Quillomar 2048" ]] || fail "Name is '$(value Name)'"
    [[ $(value Terminal) == false ]] || fail "Terminal is '$(value Terminal)'"
    [[ $(value Categories) == "Game;LogicGame;" ]] || fail "Categories is '$(value Categories)'"
    # The menu starts the program and shows the icon that this package installs.
    [[ -x $root/usr/games/$(value Exec | cut -d' ' -f1) ]] ||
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

metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
if [[ -f $metainfo ]]; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the AppStream metadata"
    # Software centres find the game by this id and start it through the menu entry it names.
    [[ $(xmllint --xpath 'string(/component/id)' "$metainfo") == "$app_id" ]] ||
        fail "the AppStream id is not $app_id"
    launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
    [[ -f $root/usr/share/applications/$launchable ]] ||
        fail "the AppStream metadata launches '$launchable', which the package does not install"
    release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
    [[ $release == "$(field Version)" ]] ||
        fail "the AppStream metadata's latest release is '$release', the package's '$(field Version)'"
fi
changelog="$root/usr/share/doc/quillomar-2048/changelog.gz"
if [[ -f $changelog ]]; then
    gunzip -c "$changelog" >"$scratch/changelog"
    latest=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
    [[ $latest == "$(field Version)" ]] ||
        fail "the changelog's latest entry is '$latest', the package's version '$(field Version)'"
fi
# The symbols go: a player's game needs none of them.
if [[ -f $root/usr/games/quillomar-2048 ]] &&
    grep -q -e '\.symtab' -e '\.debug_' <<<"$(readelf -S "$root/usr/games/quillomar-2048")"; then
    fail "usr/games/quillomar-2048 is not stripped"
fi

# ---- Debian's own checker: any error or warning fails; its notes are printed either way.
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

finish "package $(basename "$deb"): all checks passed"

"""The Windows game as a player gets it: the resources in the .exe (its icon at every size, its
version information and its manifest), read back with wrestool and icotool, and what the ZIP
holds. Nothing runs under Wine here.

Usage: windows_package_test.py BUILD_DIR VERSION
"""

import glob
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

PRODUCT = "Quillomar 2048"
EXE = "quillomar-2048.exe"
HOLDER = "The Quillomar_2048 developers"
YEAR = "2026"
ICON_SIZES = [16, 24, 32, 48, 256]
ZIP_FILES = {EXE, "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"}

# Resource types, as the PE format numbers them.
RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 14, 16, 24

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SETTINGS_2019 = "http://schemas.microsoft.com/SMI/2019/WindowsSettings"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def resource(exe, kind, raw=True):
    command = ["wrestool", "--extract", f"--type={kind}", exe]
    if raw:
        command.insert(1, "--raw")
    result = subprocess.run(command, capture_output=True, timeout=60)
    if result.returncode != 0 or not result.stdout:
        raise AssertionError(f"the .exe holds no resource of type {kind}: "
                             f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def icon_sizes(exe):
    """The sizes of the images in the icon group, as icotool lists the icon wrestool rebuilds."""
    with tempfile.NamedTemporaryFile(suffix=".ico") as ico:
        ico.write(resource(exe, RT_GROUP_ICON, raw=False))
        ico.flush()
        listing = subprocess.run(["icotool", "--list", ico.name], capture_output=True,
                                 text=True, timeout=60, check=True).stdout
    return sorted(int(w) for w in re.findall(r"--width=(\d+)", listing))


def parse_version_block(data, offset):
    """One node of a VS_VERSIONINFO tree: (key, value, children, end). Each node is its length,
    its value's length, a type (1: text), a NUL-ended UTF-16 key, its value and its children,
    each of the last three starting on a 4-byte boundary."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + size]
    if kind == 1:
        value = value.decode("utf-16-le").rstrip("\0")
    pos = (pos + size + 3) & ~3
    children = []
    while pos < end:
        child = parse_version_block(data, pos)
        children.append(child)
        pos = (child[3] + 3) & ~3
    return key, value, children, end


def version_info(exe):
    """(fixed file version as a tuple, {string name: value}) of the version resource."""
    key, fixed, children, _ = parse_version_block(resource(exe, RT_VERSION), 0)
    assert key == "VS_VERSION_INFO", f"the version resource starts with {key!r}"
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    assert signature == 0xFEEF04BD, f"the fixed version information has signature {signature:#x}"
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, entries, _ in tables:
                strings.update((name, value) for name, value, _, _ in entries)
    return split(file_ms, file_ls), split(product_ms, product_ls), strings


def manifest(exe):
    return ElementTree.fromstring(resource(exe, RT_MANIFEST))


def texts(root, path):
    return [element.text for element in root.iterfind(path)]


def attributes(root, path, name):
    return [element.get(name) for element in root.iterfind(path)]


def common_controls(root):
    """The versions of Common Controls the manifest depends on."""
    return [identity.get("version") for identity in root.iterfind(
        f"{{{ASM_V1}}}dependency/{{{ASM_V1}}}dependentAssembly/{{{ASM_V1}}}assemblyIdentity")
        if identity.get("name") == "Microsoft.Windows.Common-Controls"]


def setting(namespace, name):
    path = (f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings/{{{namespace}}}{name}")
    return lambda root: texts(root, path)


def zip_contents(build, scratch):
    result = subprocess.run(["cpack", "-G", "ZIP", "--config",
                             os.path.join(build, "CPackConfig.cmake"), "-B", scratch],
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"cpack -G ZIP failed: {result.stdout}{result.stderr}")
    (archive,) = glob.glob(os.path.join(scratch, "*.zip"))
    with zipfile.ZipFile(archive) as z:
        # The files sit in one top folder named after the package.
        names = {name.split("/", 1)[1] for name in z.namelist() if not name.endswith("/")}
        notices = next(z.read(n) for n in z.namelist() if n.endswith("THIRD-PARTY-NOTICES.txt"))
        licence = next(z.read(n) for n in z.namelist() if n.endswith("LICENSE.txt"))
        readme = next(z.read(n) for n in z.namelist() if n.endswith("README.txt"))
    return names, notices.decode(), licence.decode(), readme.decode()


def main(scratch):
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    exe = os.path.join(build, EXE)
    quad = tuple(int(part) for part in version.split(".")) + (0,)
    quad_text = ".".join(map(str, quad))

    fixed_file, fixed_product, strings = version_info(exe)
    root = manifest(exe)
    names, notices, licence, readme = zip_contents(build, scratch)
    copyright_line = f"Copyright (C) {YEAR} {HOLDER}"

    # (what, actual, expected)
    cases = [
        ("icon sizes", icon_sizes(exe), ICON_SIZES),
        ("fixed file version", fixed_file, quad),
        ("fixed product version", fixed_product, quad),
        ("ProductName", strings.get("ProductName"), PRODUCT),
        ("FileDescription", strings.get("FileDescription"), PRODUCT),
        ("OriginalFilename", strings.get("OriginalFilename"), EXE),
        ("FileVersion", strings.get("FileVersion"), version),
        ("ProductVersion", strings.get("ProductVersion"), version),
        ("CompanyName", strings.get("CompanyName"), HOLDER),
        ("LegalCopyright", strings.get("LegalCopyright"), copyright_line),
        ("manifest identity version",
         attributes(root, f"{{{ASM_V1}}}assemblyIdentity", "version"), [quad_text]),
        ("Common Controls", common_controls(root), ["6.0.0.0"]),
        ("dpiAwareness", setting(SETTINGS_2016, "dpiAwareness")(root), ["PerMonitorV2"]),
        ("dpiAware", setting(SETTINGS_2005, "dpiAware")(root), ["true/pm"]),
        ("activeCodePage", setting(SETTINGS_2019, "activeCodePage")(root), ["UTF-8"]),
        ("supportedOS", attributes(
            root, f"{{{COMPATIBILITY}}}compatibility/{{{COMPATIBILITY}}}application/"
                  f"{{{COMPATIBILITY}}}supportedOS", "Id"), [WINDOWS_10_AND_11]),
        ("execution level", attributes(
            root, f"{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/{{{ASM_V3}}}requestedPrivileges/"
                  f"{{{ASM_V3}}}requestedExecutionLevel", "level"), ["asInvoker"]),
        ("files in the ZIP", sorted(names), sorted(ZIP_FILES)),
        ("the licence is MIT's, with the holder",
         ("MIT License" in licence, f"Copyright (c) {YEAR} {HOLDER}" in licence), (True, True)),
        # winpthreads' licence asks for its notice with every copy of the program.
        ("notices of winpthreads and the MinGW-w64 runtime",
         ("mingw-w64-libraries/winpthreads" in notices, "mingw-w64-crt" in notices),
         (True, True)),
        ("the README says how to play and how to quit",
         ("Arrow keys" in readme, "Right-click on a tile" in readme), (True, True)),
    ]
    failed = 0
    for what, actual, expected in cases:
        if actual == expected:
            print(f"ok   {what}: {actual!r}")
        else:
            failed += 1
            print(f"FAIL {what}: {actual!r}, expected {expected!r}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory(prefix="quillomar-windows-package-") as scratch:
        main(scratch)

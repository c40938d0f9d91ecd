#!/usr/bin/env python3
"""Checks that only the window libraries link Qt.

A target links Qt when the configured build's link graph has it link a Qt
target (Qt6::Core, ...) or a target that links Qt, however the link was
written (a variable, `link_libraries()`, a generator
expression, an interface target). The targets allowed to are listed in
docs/window_libraries.txt with what they are. A target linking Qt that is not
listed fails, and so does a listed target that no longer links Qt or is no
target of the build (a build configured without Qt has no window targets and
checks only that nothing else links Qt). Test targets are left out: they may
link Qt's test library.

The libraries on Qt are the desktop's: a library linking Qt lies below
desktop/ (the programs of app/ aside), and every library there links Qt.

Usage: check_qt_links.py SOURCE_ROOT BUILD_DIR
"""
import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root, build_dir = layering.arguments(sys.argv, "SOURCE_ROOT BUILD_DIR")

faults = []
listed = {}
list_file = root / "docs" / "window_libraries.txt"
for number, line in enumerate(list_file.read_text().splitlines(), 1):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    m = re.match(r"(\S+)\s+(\S.*)", line)
    if not m:
        faults.append(f"{list_file.name}:{number}: expected 'target  what it is'")
    elif m.group(1) in listed:
        faults.append(f"{list_file.name}:{number}: {m.group(1)} is listed twice")
    else:
        listed[m.group(1)] = number

build = layering.Build(root, build_dir, links=True)
program = build.program_targets()
linking = {name: build.qt_through(name) for name in program}
for name, through in sorted(linking.items()):
    if through and name not in listed:
        faults.append(f"{name} ({program[name].folder}) links Qt through {through}, "
                      f"but is not a window library of {list_file.name}")
with_qt = any(linking.values())
for name, target in sorted(program.items()):
    top = target.folder.split("/")[0]
    library = target.kind.endswith("_LIBRARY")
    if library and linking[name] and top not in ("desktop", "app"):
        faults.append(f"{name} ({target.folder}) links Qt but lies outside desktop/, "
                      "which holds the libraries on Qt")
    elif library and not linking[name] and top == "desktop" and with_qt:
        faults.append(f"{name} ({target.folder}) links no Qt but lies in desktop/, "
                      "which holds only the libraries on Qt")
for name, number in sorted(listed.items()):
    if name not in program:
        if with_qt:
            faults.append(f"{list_file.name}:{number}: {name} is no target of the build")
    elif not linking[name]:
        faults.append(f"{list_file.name}:{number}: {name} no longer links Qt; remove it from the list")
layering.report(faults, f"only the {len(listed)} window targets link Qt"
                        + ("" if with_qt else " (the build has no Qt: no window target to check)"))

#!/usr/bin/env python3
"""Checks that only the window libraries link Qt.

A target links Qt when one of its link lines names a Qt target (Qt6::Widgets,
Qt::Core, ...) or a target that links Qt; the targets allowed to are listed
in docs/window_libraries.txt with what they are. A target linking Qt that is
not listed fails, and so does a listed target that no longer links Qt or no
longer exists. Test targets are left out: they may link Qt's test library.
"""
import collections
import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1]).resolve()

QT = re.compile(r"(^|[^A-Za-z0-9_])Qt(\d|::)")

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

folder_of, links = layering.read_targets(root)
uses = collections.defaultdict(list)
for user, used in links:
    uses[user].append(used)
via = {}  # target -> the Qt target or library it gets Qt through, or None


def qt_through(target, seen=()):
    if target not in via:
        via[target] = None
        for used in uses[target]:
            if QT.search(used):
                via[target] = used
                break
            if used in folder_of and used not in seen and qt_through(used, seen + (target,)):
                via[target] = used
                break
    return via[target]


for target in sorted(folder_of):
    through = qt_through(target)
    if through and target not in listed:
        faults.append(f"{target} ({folder_of[target]}) links Qt through {through}, "
                      f"but is not a window library of {list_file.name}")
for target, number in sorted(listed.items()):
    if target not in folder_of:
        faults.append(f"{list_file.name}:{number}: {target} is no target of the build")
    elif not qt_through(target):
        faults.append(f"{list_file.name}:{number}: {target} no longer links Qt; remove it from the list")

if faults:
    print("\n".join(faults))
    sys.exit(1)
print(f"only the {len(listed)} window targets link Qt")

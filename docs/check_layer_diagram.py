#!/usr/bin/env python3
"""Checks the layer diagram of docs/architecture.md against the build.

The diagram is the fenced block marked `layers`: one line per layer, top
first, each naming the folders on it (then a description). Every folder that
builds a library or a program must stand on exactly one line, and every link
between two of them must point to a line further down. The links are the
configured build's own (CMake's link graph), however they were written: a
variable, `link_libraries()`, a generator expression, an interface target.
Test and benchmark targets are left out: they may link what they test.

A top folder is one layer of the tree: the links between the libraries of two
top folders run one way, and no top folders link each other in a circle, so
that every arrow between them points down.

Usage: check_layer_diagram.py SOURCE_ROOT BUILD_DIR
"""
import pathlib
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root, build_dir = layering.arguments(sys.argv, "SOURCE_ROOT BUILD_DIR")
doc = root / "docs" / "architecture.md"
lines = layering.layer_block(doc, "layers")
if lines is None:
    sys.exit("architecture.md has no ```layers block")
faults = []
level = {}
for number, names in lines:
    for name in names:
        if name in level:
            faults.append(f"architecture.md:{number}: {name} stands on two lines of the diagram")
        level.setdefault(name, number)

build = layering.Build(root, build_dir, links=True)
program = build.program_targets()
for folder in sorted({t.folder for t in program.values()}):
    if folder not in level:
        faults.append(f"{folder} builds a target but is not in the diagram")
for name in level:
    if not (root / name / "CMakeLists.txt").is_file():
        faults.append(f"{name} is in the diagram but has no CMakeLists.txt")
links = build.links()
for user, used, where in links:
    a, b = program[user].folder, program[used].folder
    if a != b and a in level and b in level and level[a] >= level[b]:
        faults.append(f"{user} ({a}) links {used} ({b}), which the diagram does not put below it"
                      + (f": {where}" if where else ""))

# top folder -> top folder -> the first link that ties them
tops = {}
for user, used, where in links:
    a, b = program[user].folder.split("/")[0], program[used].folder.split("/")[0]
    if a != b and "." not in (a, b):
        tops.setdefault(a, {}).setdefault(b, f"{user} links {used}")


def circle_from(start):
    """A circle of top folders through start, or None."""
    path, seen = [start], set()

    def walk(folder):
        for nxt in sorted(tops.get(folder, {})):
            if nxt == start:
                return True
            if nxt not in seen:
                seen.add(nxt)
                path.append(nxt)
                if walk(nxt):
                    return True
                path.pop()
        return False
    return path + [start] if walk(start) else None


reported = set()
for top in sorted(tops):
    circle = circle_from(top)
    if circle and not reported & set(circle):
        reported |= set(circle)
        ties = "; ".join(tops[a][b] for a, b in zip(circle, circle[1:]))
        faults.append(f"top folders link each other in a circle: {' -> '.join(circle)} ({ties}): "
                      "a top folder holds libraries of two layers")
layering.report(faults, f"layer diagram matches {len(links)} links of {len(program)} targets")

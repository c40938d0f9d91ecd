#!/usr/bin/env python3
"""Checks the layer diagram of docs/architecture.md against the build.

The diagram is the fenced block marked `layers`: one line per layer, top
first, each naming the folders on it (then a description). Every folder that
builds a library or a program (a CMakeLists.txt with `orvx_library`,
`add_library` or `add_executable`) must stand on exactly one line, and every link between two
of them must point to a line further down. Test and benchmark targets are
left out: they may link what they test.
"""
import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])

doc = (root / "docs" / "architecture.md").read_text()
block = re.search(r"```layers\n(.*?)```", doc, re.S)
if not block:
    sys.exit("architecture.md has no ```layers block")
level = {}
for number, line in enumerate(block.group(1).splitlines()):
    # Folder names come first on a line, separated by single spaces; the
    # description starts after a run of spaces.
    names = re.split(r"\s{3,}", line.strip(), maxsplit=1)[0].split()
    for name in names:
        if name in level:
            sys.exit(f"{name} stands on two lines of the diagram")
        level[name] = number

# Which folder each CMake target comes from, and what it links.
folder_of, links = layering.read_targets(root)

faults = []
for folder in sorted(set(folder_of.values())):
    if folder not in level:
        faults.append(f"{folder} builds a target but is not in the diagram")
for name in level:
    if not (root / name / "CMakeLists.txt").is_file():
        faults.append(f"{name} is in the diagram but has no CMakeLists.txt")
for user, used in links:
    if user not in folder_of or used not in folder_of:
        continue  # outside libraries (Qt, threads, GoogleTest)
    a, b = folder_of[user], folder_of[used]
    if a != b and a in level and b in level and level[a] >= level[b]:
        faults.append(f"{user} ({a}) links {used} ({b}), which the diagram does not put below it")
if faults:
    print("\n".join(faults))
    sys.exit(1)
print(f"layer diagram matches {len(links)} links of {len(folder_of)} targets")

#!/usr/bin/env python3
"""Checks the include graph of the engine's sub-folders against their order.

The order is the fenced block marked `engine-layers` in docs/architecture.md:
one line per sub-layer, top first, each naming the folders under `engine/` on
it (then a description). A file of one folder may include a header of a
folder on its own line or on a line further down. An include that points up
the order is allowed only when its folder pair stands in
engine/layering_allow.txt with the reason it is still there; every cycle
between sub-layers passes through such an edge. A listed edge that no longer
points up (or no longer exists) must leave the list, so the list only
shrinks.

The solver's folders (the set-up, load, Newton loop and operating-point
strategies) also include neither `circuit/` nor a document header: what they
report goes through the seams in `engine/solve/solve_types.h`.
"""
import collections
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
engine = root / "engine"

SOLVER = ("solve", "op")
SOLVER_FORBIDDEN = ("circuit/", "engine/documents/", "engine/context/documents.h")

doc = (root / "docs" / "architecture.md").read_text()
block = re.search(r"```engine-layers\n(.*?)```", doc, re.S)
if not block:
    sys.exit("architecture.md has no ```engine-layers block")
level = {}
for number, line in enumerate(block.group(1).splitlines()):
    names = re.split(r"\s{3,}", line.strip(), maxsplit=1)[0].split()
    for name in names:
        if name in level:
            sys.exit(f"{name} stands on two lines of the engine's order")
        level[name] = number

allowed = {}
allow_file = engine / "layering_allow.txt"
for number, line in enumerate(allow_file.read_text().splitlines(), 1):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    m = re.match(r"(\S+)\s*->\s*(\S+)\s+(\S.*)", line)
    if not m:
        sys.exit(f"{allow_file.name}:{number}: expected 'from -> to  reason'")
    pair = (m.group(1), m.group(2))
    if pair in allowed:
        sys.exit(f"{allow_file.name}:{number}: {pair[0]} -> {pair[1]} is listed twice")
    allowed[pair] = number

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
edges = collections.defaultdict(list)  # (from, to) -> files
faults = []
folders = set()
for path in sorted(engine.rglob("*")):
    if path.suffix not in (".h", ".cpp") or not path.is_file():
        continue
    rel = path.relative_to(engine).parts
    if len(rel) < 2 or rel[0] == "tests" or "tests" in rel[1:-1]:
        continue
    source = rel[0]
    folders.add(source)
    for target in include.findall(path.read_text(errors="replace")):
        if source in SOLVER and target.startswith(SOLVER_FORBIDDEN):
            faults.append(f"{path.relative_to(root)} includes {target}: the solver reports through its seams")
        parts = target.split("/")
        if parts[0] == "engine" and len(parts) > 2 and parts[1] != source:
            edges[(source, parts[1])].append(path.relative_to(root).as_posix())

for folder in sorted(folders):
    if folder not in level:
        faults.append(f"engine/{folder} is not in the engine's order")
for folder in level:
    if not (engine / folder).is_dir():
        faults.append(f"engine/{folder} is in the engine's order but does not exist")

upward = {pair for pair in edges if pair[0] in level and pair[1] in level and level[pair[0]] > level[pair[1]]}
for pair in sorted(upward - allowed.keys()):
    a, b = pair
    faults.append(f"engine/{a} includes engine/{b}, which the order puts above it "
                  f"(first in {edges[pair][0]})")
for pair in sorted(allowed.keys() - upward):
    faults.append(f"{allow_file.name}:{allowed[pair]}: {pair[0]} -> {pair[1]} no longer points up; "
                  f"remove it from the list")

if faults:
    print("\n".join(faults))
    sys.exit(1)
print(f"engine order holds: {len(edges)} folder edges, {len(upward)} listed upward edges")

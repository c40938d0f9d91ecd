#!/usr/bin/env python3
"""Checks the include graph of the engine's sub-folders against their order.

The order is the fenced block marked `engine-layers` in docs/architecture.md:
one line per sub-layer, top first, each naming the folders under `engine/` on
it (then a description). A file of one folder may include a header of a
folder on its own line or on a line further down. Every include is read,
however it is written ("engine/x/y.h", <engine/x/y.h>, "../x/y.h", "y.h"),
and resolved to the file it names.

An include that points up the order is allowed only when its folder pair
stands in engine/layering_allow.txt with the number of such includes the
pair has and the reason it is still there; every cycle between sub-layers
passes through such an edge. A pair with more includes than its count fails
(naming the files that carry them), so no upward include is added to a pair
already allowed. A listed pair that no longer points up (or no longer
exists) must leave the list, and a count above what is left may be lowered,
so the list only shrinks.

The list cannot grow either: CEILING below holds every pair the list may
name and the most includes each may keep, as they stood when the list was
closed. A line for a pair not in it, or a count above its ceiling, fails:
an upward include is not made acceptable by writing it down. Lower a
ceiling (or drop its pair) as the list shrinks.

The solver's folders (the set-up, load, Newton loop and operating-point
strategies) also include neither `circuit/` nor a document header: what they
report goes through the seams in `engine/solve/solve_types.h`.
"""
import collections
import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1]).resolve()
engine = root / "engine"

SOLVER = ("solve", "op")
SOLVER_FORBIDDEN = ("circuit/", "engine/analysis/documents/", "engine/context/documents.h")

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

# The pairs the allow list may name, with the most includes each may keep.
# The analyses, their documents and the stepped runs are one folder, so the
# context's pair with it started from the sum of the three pairs it
# replaced (8, 7 and 1); it is lowered as the records the plot document
# holds move down into the context.
CEILING = {
    ("context", "analysis"): 6,
    ("context", "spice"): 5,
}

allowed = {}  # (from, to) -> (line number, count)
allow_file = engine / "layering_allow.txt"
faults = []
for number, line in enumerate(allow_file.read_text().splitlines(), 1):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    m = re.match(r"(\S+)\s*->\s*(\S+)(?:\s+(\d+))?(?:\s+(\S.*))?$", line)
    if not m or m.group(3) is None or m.group(4) is None:
        faults.append(f"{allow_file.name}:{number}: expected 'from -> to  count  reason'")
        continue
    pair = (m.group(1), m.group(2))
    if pair in allowed:
        faults.append(f"{allow_file.name}:{number}: {pair[0]} -> {pair[1]} is listed twice")
        continue
    allowed[pair] = (number, int(m.group(3)))
    if pair not in CEILING:
        faults.append(f"{allow_file.name}:{number}: {pair[0]} -> {pair[1]} is a new upward pair; "
                      f"the list only shrinks")
    elif int(m.group(3)) > CEILING[pair]:
        faults.append(f"{allow_file.name}:{number}: {pair[0]} -> {pair[1]} allows {m.group(3)} includes, "
                      f"more than the {CEILING[pair]} it had when the list was closed")

# (from, to) -> {file: includes}
edges = collections.defaultdict(collections.Counter)
folders = set()
for path in layering.sources(engine):
    rel = path.relative_to(engine).parts
    if len(rel) < 2 or rel[0] == "tests" or "tests" in rel[1:-1]:
        continue
    source = rel[0]
    folders.add(source)
    shown = path.relative_to(root).as_posix()
    for line, written, target in layering.includes(path, root):
        if target is None:
            continue
        if source in SOLVER and target.startswith(SOLVER_FORBIDDEN):
            faults.append(f"{shown}:{line} includes {written}: the solver reports through its seams")
        parts = target.split("/")
        if parts[0] == "engine" and len(parts) > 2 and parts[1] != source:
            edges[(source, parts[1])][shown] += 1

for folder in sorted(folders):
    if folder not in level:
        faults.append(f"engine/{folder} is not in the engine's order")
for folder in level:
    if not (engine / folder).is_dir():
        faults.append(f"engine/{folder} is in the engine's order but does not exist")


def carriers(pair):
    return ", ".join(f"{f} ({n})" for f, n in sorted(edges[pair].items()))


notes = []
upward = {pair for pair in edges if pair[0] in level and pair[1] in level and level[pair[0]] > level[pair[1]]}
for pair in sorted(upward - allowed.keys()):
    a, b = pair
    faults.append(f"engine/{a} includes engine/{b}, which the order puts above it: {carriers(pair)}")
for pair in sorted(upward & allowed.keys()):
    number, count = allowed[pair]
    have = sum(edges[pair].values())
    if have > count:
        faults.append(f"{allow_file.name}:{number}: {pair[0]} -> {pair[1]} has {have} upward includes, "
                      f"more than the {count} allowed; one of these files added it: {carriers(pair)}")
    elif have < count:
        notes.append(f"{allow_file.name}:{number}: {pair[0]} -> {pair[1]} is down to {have} includes: "
                     f"lower its count from {count}")
for pair in sorted(allowed.keys() - upward):
    faults.append(f"{allow_file.name}:{allowed[pair][0]}: {pair[0]} -> {pair[1]} no longer points up; "
                  f"remove it from the list")

print("\n".join(notes + faults)) if notes or faults else None
if faults:
    sys.exit(1)
print(f"engine order holds: {len(edges)} folder edges, {len(upward)} listed upward edges")

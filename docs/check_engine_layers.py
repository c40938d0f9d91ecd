#!/usr/bin/env python3
"""Checks the include graph of the engine's sub-folders against their order.

The order is the fenced block marked `engine-layers` in docs/architecture.md:
one line per sub-layer, top first, each naming one folder under `engine/`
(then a description); a line naming two folders fails, since two folders on
one line could include each other unseen. A file of one folder may include a
file of a folder on a line further down. The includes are those the build's
compiles followed, whatever their form ("engine/x/y.h", <engine/x/y.h>,
"../x/y.h", a macro) and whatever the file (a header, a .inc table). Folders
that include each other, directly or around a longer circle, fail whatever
the order says.

An include that points up the order is allowed only when its folder pair
stands in engine/layering_allow.txt with the number of such includes the
pair has and the reason it is still there. A pair with more includes than
its count fails (naming the files that carry them), so no upward include is
added to a pair already allowed. A listed pair that no longer points up (or
no longer exists) must leave the list, and a count above what is left may
be lowered, so the list only shrinks.

The list cannot grow either: CEILING below holds every pair the list may
name and the most includes each may keep, as they stood when the list was
closed. A line for a pair not in it, or a count above its ceiling, fails:
an upward include is not made acceptable by writing it down. Lower a
ceiling (or drop its pair) as the list shrinks.

The solver's folders (the set-up, load, Newton loop and operating-point
strategies) also include neither `circuit/` nor a document header: what they
report goes through the seams in `engine/solve/solve_types.h`.

Usage: check_engine_layers.py SOURCE_ROOT BUILD_DIR
"""
import collections
import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root, build_dir = layering.arguments(sys.argv, "SOURCE_ROOT BUILD_DIR")
engine = root / "engine"

SOLVER = ("solve", "op")
SOLVER_FORBIDDEN = ("circuit/", "engine/analysis/documents/", "engine/context/documents.h")

faults = []
lines = layering.layer_block(root / "docs" / "architecture.md", "engine-layers")
if lines is None:
    sys.exit("architecture.md has no ```engine-layers block")
level = {}
for number, names in lines:
    if len(names) > 1:
        faults.append(f"architecture.md:{number}: the engine's order names {' and '.join(names)} on one line: "
                      f"one folder a line")
    for name in names:
        if name in level:
            faults.append(f"architecture.md:{number}: engine/{name} stands on two lines of the engine's order")
        level.setdefault(name, number)

# The pairs the allow list may name, with the most includes each may keep.
# Every pair has been cut, so none may be listed: an upward include between
# the engine's folders fails outright.
CEILING = {}

allowed = {}  # (from, to) -> (line number, count)
allow_file = engine / "layering_allow.txt"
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

build = layering.Build(root, build_dir)
edges = collections.defaultdict(collections.Counter)  # (from, to) -> {file: includes}
folders = set()
for rel, included in build.edges().items():
    parts = rel.split("/")
    if parts[0] != "engine" or len(parts) < 3 or layering.test_file(rel) or parts[1] == "tests":
        continue
    source = parts[1]
    folders.add(source)
    for target, include in sorted(included.items()):
        if source in SOLVER and target.startswith(SOLVER_FORBIDDEN):
            faults.append(f"{rel}:{include.line} includes {include.written}: the solver reports through its seams")
        into = target.split("/")
        if into[0] == "engine" and len(into) > 2 and into[1] != source:
            edges[(source, into[1])][rel] += 1

for folder in sorted(folders):
    if folder not in level:
        faults.append(f"engine/{folder} is not in the engine's order")
for folder in level:
    if not (engine / folder).is_dir():
        faults.append(f"engine/{folder} is in the engine's order but does not exist")


def carriers(pair):
    return ", ".join(f"{f} ({n})" for f, n in sorted(edges[pair].items()))


# Folders that include each other: the strongly connected parts of the
# folder graph with more than one folder.
below = collections.defaultdict(set)
for a, b in edges:
    below[a].add(b)
index, low, stack, on_stack, circles = {}, {}, [], set(), []


def connect(folder):
    index[folder] = low[folder] = len(index)
    stack.append(folder)
    on_stack.add(folder)
    for other in sorted(below[folder]):
        if other not in index:
            connect(other)
            low[folder] = min(low[folder], low[other])
        elif other in on_stack:
            low[folder] = min(low[folder], index[other])
    if low[folder] == index[folder]:
        part = []
        while not part or part[-1] != folder:
            part.append(stack.pop())
            on_stack.discard(part[-1])
        if len(part) > 1:
            circles.append(sorted(part))


for folder in sorted(folders):
    if folder not in index:
        connect(folder)
for part in circles:
    ways = "; ".join(f"{a} -> {b}: {carriers((a, b))}" for a in part for b in part if (a, b) in edges)
    faults.append(f"engine/{' and engine/'.join(part)} include each other: {ways}")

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

if notes:
    print("\n".join(notes))
layering.report(faults, f"engine order holds: {len(edges)} folder edges, {len(upward)} listed upward edges")

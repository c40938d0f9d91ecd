#!/usr/bin/env python3
"""Checks the includes between the libraries against the build's links.

Each folder with a CMakeLists.txt builds its library (or, for app/, its
programs); a file belongs to the deepest such folder above it. A file may
include a header of its own folder's library or of a library that library
links, directly or through the libraries it links: that is the graph the
build itself uses (the orvx_library and target_link_libraries lines), and the
only one under which an included header's code is sure to be linked. Every
include form is read and resolved to the file it names ("a/b.h", <a/b.h>,
"../b.h", "b.h"). Tests, benchmarks and fuzz harnesses are left out: they
may include what they test.

A few headers are closed to a folder even though its library links their
owner: the device layer reaches the simulation context only through the
narrow contexts of engine/devices, the analog solve (engine/solve) sees
its own record and the load context the context binds there, and the
operating-point strategies (engine/op) their own record built on the
solve's, so no file of devices/, engine/solve/ or engine/op/ may include
engine/context/thread.h, directly or through the headers it includes.
"""
import collections
import pathlib
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1]).resolve()

folder_of, links = layering.read_targets(root)
folders = layering.library_folders(root)

# The folders each folder's targets link, directly or further down.
direct = collections.defaultdict(set)
for user, used in links:
    if user in folder_of and used in folder_of and folder_of[user] != folder_of[used]:
        direct[folder_of[user]].add(folder_of[used])
reach = {}


def reachable(folder, seen=()):
    if folder not in reach:
        found = set()
        for below in direct[folder]:
            if below in seen:
                continue  # a link cycle is the layer diagram check's to report
            found |= {below} | reachable(below, seen + (folder,))
        reach[folder] = found
    return reach[folder]


# folder (a library's or one inside it) -> [(header it may not reach, what it uses instead)]
CLOSED = {
    "devices": [("engine/context/thread.h",
                 "the device layer sees the run through the load, small-signal and transient contexts")],
    "engine/solve": [("engine/context/thread.h",
                      "the solve works on its own record (solver_state.h) and the load context")],
    "engine/op": [("engine/context/thread.h",
                   "the strategies work on their own record (operating_point_state.h) and the solve's")],
}


def closed_to(rel):
    """The closed headers of every folder the file stands in."""
    return [entry for folder, entries in CLOSED.items() if rel.startswith(folder + "/") for entry in entries]

reached = {}  # file -> {header it reaches: the first header on the way (or itself)}


def reaches(rel, seen=()):
    """The tree's headers a file reaches through its includes, each with the
    header it includes directly on the way there."""
    if rel not in reached:
        found = {}
        reached[rel] = found  # an include cycle ends here
        path = root / rel
        if path.is_file():
            for _, _, target in layering.includes(path, root):
                if target is None or target in seen:
                    continue
                found.setdefault(target, target)
                for further in reaches(target, seen + (rel,)):
                    found.setdefault(further, target)
    return reached[rel]


faults = []
checked = 0
for folder in sorted(folders):
    top = root / folder
    for path in layering.sources(top):
        rel = path.relative_to(root).as_posix()
        if layering.owner(rel, folders) != folder:
            continue  # a nested library's file, checked with its own folder
        if any(p in ("tests", "bench") for p in path.relative_to(top).parts[:-1]):
            continue
        checked += 1
        for line, written, target in layering.includes(path, root):
            if target is None:
                continue
            used = layering.owner(target, folders)
            if used is None or used == folder or used in reachable(folder):
                continue
            faults.append(f"{rel}:{line} includes {written} of {used}, which {folder} does not link")
        for header, instead in closed_to(rel):
            way = reaches(rel).get(header)
            if way == header:
                faults.append(f"{rel} includes {header}: {instead}")
            elif way:
                faults.append(f"{rel} reaches {header} through {way}: {instead}")

if faults:
    print("\n".join(faults))
    sys.exit(1)
print(f"library includes follow the links: {checked} files of {len(folders)} folders")

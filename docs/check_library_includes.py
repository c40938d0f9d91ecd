#!/usr/bin/env python3
"""Checks the includes between the libraries against the build's links.

Each folder of the build builds its library (or, for app/, its programs); a
file belongs to the deepest such folder above it. A file may include a file
of its own folder or of a folder whose targets its folder's targets link,
directly or through the libraries they link: that is the graph the build
itself uses, and the only one under which an included header's code is sure
to be linked. The includes are those the compiles of the build followed,
whatever their form ("a/b.h", <a/b.h>, "../b.h", a macro) and whatever the
file (a header, a .inc table), and the links are the configured build's.
Files of tests, benchmarks and fuzz harnesses are left out: they may include
what they test.

A few headers are closed to a folder even though its library links their
owner: the device layer reaches the simulation context only through the
narrow contexts of engine/devices, the analog solve (engine/solve) sees
its own record and the load context the context binds there, and the
operating-point strategies (engine/op) their own record built on the
solve's, so no file of devices/, engine/solve/ or engine/op/ may include
engine/context/thread.h, directly or through the headers it includes.

Usage: check_library_includes.py SOURCE_ROOT BUILD_DIR
"""
import pathlib
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root, build_dir = layering.arguments(sys.argv, "SOURCE_ROOT BUILD_DIR")
build = layering.Build(root, build_dir, links=True)
reach = build.folder_links()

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


faults = []
files = build.checked_files()
edges = build.edges()
for rel in files:
    folder = build.owner(rel)
    for target, include in sorted(edges.get(rel, {}).items()):
        used = build.owner(target)
        if used is None or used == folder or used in reach[folder]:
            continue
        faults.append(f"{rel}:{include.line} includes {include.written} of {used}, which {folder} does not link")
    for header, instead in closed_to(rel):
        way = build.reaches(rel).get(header)
        if way == header:
            faults.append(f"{rel} includes {header}: {instead}")
        elif way:
            faults.append(f"{rel} reaches {header} through {way}: {instead}")
layering.report(faults, f"library includes follow the links: {len(files)} files of {len(build.folders)} folders")

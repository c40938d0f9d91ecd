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

if faults:
    print("\n".join(faults))
    sys.exit(1)
print(f"library includes follow the links: {checked} files of {len(folders)} folders")

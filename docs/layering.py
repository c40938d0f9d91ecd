"""What the layer checks share: the build's targets and links, and includes.

The targets and their links are read from the `CMakeLists.txt` files, the
same text the build runs. An include is resolved the way the compiler finds
it: a quoted name first beside the including file, then (like an angle
bracket name) from the top of the tree, the one include folder every library
adds. An include that names no file of the tree (the standard library, Qt,
OpenSSL, a generated header) resolves to nothing.
"""
import os
import pathlib
import re

# Folders that build no part of the program: tests and benchmarks may link
# and include what they test.
SKIP_FOLDERS = ("tests", "bench", "fuzz")
SOURCE_SUFFIXES = (".h", ".cpp")

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>)', re.M)


def outside_tree(rel):
    """True for folders of the checkout that hold no sources of the build."""
    if not rel.parts:
        return False
    top = rel.parts[0]
    return top in ("build", ".git") or top.startswith("build-") or top.startswith(".")


def read_targets(root):
    """Returns (folder_of, links): the folder (relative, posix) of each CMake
    target the program is made of, and the (user, used) pairs of their links.
    Test and benchmark targets are left out."""
    folder_of = {}
    links = []
    for cmake in sorted(root.rglob("CMakeLists.txt")):
        rel = cmake.parent.relative_to(root)
        if rel == pathlib.Path(".") or outside_tree(rel) or rel.parts[0] in SKIP_FOLDERS:
            continue
        folder = rel.as_posix()
        text = re.sub(r"#.*", "", cmake.read_text())
        for name, deps in re.findall(r"orvx_library\(\s*(\S+)([^)]*)\)", text):
            folder_of[name] = folder
            links += [(name, d) for d in deps.split()]
        for name in re.findall(r"(?:add_executable|add_library)\(\s*(\S+)", text):
            folder_of[name] = folder
        for name, deps in re.findall(r"target_link_libraries\(\s*(\S+)([^)]*)\)", text):
            if name.endswith("_tests") or name.endswith("_bench"):
                continue
            links += [(name, d) for d in deps.split() if d not in ("PRIVATE", "PUBLIC", "INTERFACE")]
    return folder_of, links


def library_folders(root):
    """The folders (relative, posix) that hold a CMakeLists.txt of the build."""
    folders = set()
    for cmake in root.rglob("CMakeLists.txt"):
        rel = cmake.parent.relative_to(root)
        if rel == pathlib.Path(".") or outside_tree(rel) or rel.parts[0] in SKIP_FOLDERS:
            continue
        folders.add(rel.as_posix())
    return folders


def owner(rel_path, folders):
    """The library folder a file (relative, posix) belongs to: the deepest
    library folder above it, or None."""
    parts = rel_path.split("/")[:-1]
    while parts:
        folder = "/".join(parts)
        if folder in folders:
            return folder
        parts.pop()
    return None


def sources(top):
    """Every .h and .cpp below a folder, sorted."""
    for path in sorted(top.rglob("*")):
        if path.suffix in SOURCE_SUFFIXES and path.is_file():
            yield path


def includes(path, root):
    """Yields (line, written, resolved) for each include of a file: the line
    number, the name as written, and the included file relative to root
    (posix), or None when the name is no file of the tree."""
    text = path.read_text(errors="replace")
    for m in INCLUDE.finditer(text):
        quoted, angled = m.group(1), m.group(2)
        name = quoted if quoted is not None else angled
        line = text.count("\n", 0, m.start()) + 1
        candidates = []
        if quoted is not None:
            candidates.append(path.parent / name)
        candidates.append(root / name)
        resolved = None
        for candidate in candidates:
            if candidate.is_file():
                full = pathlib.Path(os.path.normpath(candidate))
                try:
                    resolved = full.relative_to(root).as_posix()
                except ValueError:
                    resolved = None  # a relative path leaving the tree
                break
        yield line, name, resolved

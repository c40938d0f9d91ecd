#!/usr/bin/env python3
"""Moves source files and rewrites every mention of their paths.

Usage: move_sources.py [--rewrite-only] MOVES [SOURCE_DIR]

MOVES holds one move a line, "old/path.h new/path.h" (blank lines and lines
starting with '#' are skipped). Each file is moved with `git mv`, so its
history follows it, and every tracked text file of the tree that names an old
path ("engine/a/b.h" in an include, a comment or a map) is rewritten to name
the new one. A path is matched whole: "a/b.h" is not found inside "a/b.hpp"
or "xa/b.h" (a full stop after it ends a sentence); after a '/' it is
matched only where a variable of the build's folders ends ("${X_DIR}/a/b.h",
"SOURCE_DIR "/a/b.h").

A line "old/folder/ new/folder/" (both ending in '/') moves every tracked
file below the folder that no line of its own moves, keeping its place below
the folder, and rewrites the folder's own mentions ("add_subdirectory(a/b)",
"`a/b`") too. A file's own line wins over its folder's.

--rewrite-only moves nothing and only rewrites the mentions: run it again
after merging work that was written against the old paths.
"""
import pathlib
import re
import subprocess
import sys

TEXT_SUFFIXES = {".h", ".hpp", ".cpp", ".c", ".inc", ".md", ".py", ".txt", ".cmake", ".sh", ".json"}


def read_moves(path):
    """The file moves and the folder moves of MOVES, each a list of pairs."""
    moves = []
    for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split()
        if len(parts) != 2:
            sys.exit(f"{path}:{number}: expected 'old new'")
        moves.append((parts[0], parts[1]))
    olds = [old for old, _ in moves]
    if len(set(olds)) != len(olds):
        sys.exit(f"{path}: a file is moved twice")
    files = [(old, new) for old, new in moves if not old.endswith("/")]
    folders = [(old.rstrip("/"), new.rstrip("/")) for old, new in moves if old.endswith("/")]
    if any(old.endswith("/") != new.endswith("/") for old, new in moves):
        sys.exit(f"{path}: a folder moves to a folder, a file to a file")
    return files, folders


def with_folders(files, folders, paths):
    """Every file move: the listed ones and the files below moved folders."""
    moved = dict(files)
    # The deepest folder first, so that a folder moved apart from its parent keeps its own place.
    for old, new in sorted(folders, key=lambda f: -len(f[0])):
        for path in paths:
            if path.startswith(old + "/") and path not in moved:
                moved[path] = new + path[len(old):]
    return list(moved.items())


def tracked(root):
    out = subprocess.run(["git", "-C", str(root), "ls-files"], capture_output=True, text=True, check=True).stdout
    return [root / line for line in out.splitlines() if line]


def main(argv):
    rewrite_only = "--rewrite-only" in argv
    args = [a for a in argv if a != "--rewrite-only"]
    if not args:
        sys.exit(__doc__)
    files, folders = read_moves(args[0])
    root = pathlib.Path(args[1] if len(args) > 1 else ".").resolve()
    moves = files if rewrite_only else with_folders(files, folders, [str(p.relative_to(root)) for p in tracked(root)])

    if not rewrite_only:
        for old, new in moves:
            if not (root / old).is_file():
                sys.exit(f"{old} is not a file of the tree")
            if (root / new).exists():
                sys.exit(f"{new} exists already")
        for old, new in moves:
            (root / new).parent.mkdir(parents=True, exist_ok=True)
            subprocess.run(["git", "-C", str(root), "mv", old, new], check=True)

    renamed = dict(files if rewrite_only else moves)
    renamed_folders = dict(folders)
    # Files before folders, longest first, so that a file moved apart from its folder is named at its own place.
    olds = sorted(renamed, key=len, reverse=True) + sorted(renamed_folders, key=len, reverse=True)
    before = r"(?:(?<![\w./-])|(?<=_DIR}/)|(?<=_DIR \"/))"
    pattern = re.compile(before + r"(" + "|".join(re.escape(old) for old in olds) + r")(?![\w-]|\.\w)")

    def rename(match):
        old = match.group(1)
        return renamed[old] if old in renamed else renamed_folders[old]
    changed = 0
    moves_file = pathlib.Path(args[0]).resolve()
    for path in tracked(root):
        if path.suffix not in TEXT_SUFFIXES and path.name != "CMakeLists.txt" or not path.is_file():
            continue
        if path == moves_file:  # it names the old paths on purpose
            continue
        data = path.read_bytes()
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        new_text = pattern.sub(rename, text)
        if new_text != text:
            path.write_bytes(new_text.encode("utf-8"))
            changed += 1
    print(f"{0 if rewrite_only else len(moves)} files moved, {changed} files rewritten")


if __name__ == "__main__":
    main(sys.argv[1:])

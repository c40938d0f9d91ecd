#!/usr/bin/env python3
"""Moves source files and rewrites every mention of their paths.

Usage: move_sources.py [--rewrite-only] MOVES [SOURCE_DIR]

MOVES holds one move a line, "old/path.h new/path.h" (blank lines and lines
starting with '#' are skipped). Each file is moved with `git mv`, so its
history follows it, and every tracked text file of the tree that names an old
path ("engine/a/b.h" in an include, a comment or a map) is rewritten to name
the new one. A path is matched whole: "a/b.h" is not found inside "a/b.hpp"
or "xa/b.h" (a full stop after it ends a sentence).

--rewrite-only moves nothing and only rewrites the mentions: run it again
after merging work that was written against the old paths.
"""
import pathlib
import re
import subprocess
import sys

TEXT_SUFFIXES = {".h", ".hpp", ".cpp", ".c", ".inc", ".md", ".py", ".txt", ".cmake", ".sh", ".json"}


def read_moves(path):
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
    return moves


def tracked(root):
    out = subprocess.run(["git", "-C", str(root), "ls-files"], capture_output=True, text=True, check=True).stdout
    return [root / line for line in out.splitlines() if line]


def main(argv):
    rewrite_only = "--rewrite-only" in argv
    args = [a for a in argv if a != "--rewrite-only"]
    if not args:
        sys.exit(__doc__)
    moves = read_moves(args[0])
    root = pathlib.Path(args[1] if len(args) > 1 else ".").resolve()

    if not rewrite_only:
        for old, new in moves:
            if not (root / old).is_file():
                sys.exit(f"{old} is not a file of the tree")
            if (root / new).exists():
                sys.exit(f"{new} exists already")
        for old, new in moves:
            (root / new).parent.mkdir(parents=True, exist_ok=True)
            subprocess.run(["git", "-C", str(root), "mv", old, new], check=True)

    renamed = dict(moves)
    pattern = re.compile(r"(?<![\w./-])(" + "|".join(re.escape(old) for old in renamed) + r")(?![\w-]|\.\w)")
    changed = 0
    for path in tracked(root):
        if path.suffix not in TEXT_SUFFIXES and path.name != "CMakeLists.txt" or not path.is_file():
            continue
        data = path.read_bytes()
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        new_text = pattern.sub(lambda m: renamed[m.group(1)], text)
        if new_text != text:
            path.write_bytes(new_text.encode("utf-8"))
            changed += 1
    print(f"{0 if rewrite_only else len(moves)} files moved, {changed} files rewritten")


if __name__ == "__main__":
    main(sys.argv[1:])

"""The map names only files that exist.

Every file name in backticks in docs/architecture.md (a name with one of the
source tree's extensions) must be a file of the tree: a path with '/' from
the top or from the folder of its table row; a bare name under the row's
folder (a row that starts with a folder) or in the folder of the path named
just before it on the line ("`desktop/windows/a.h`, `b.h`"), else anywhere in
the tree; a name starting with '_' is the end of a file name
("the folder's `_stamps.h`").

Usage: check_architecture_files.py SOURCE_DIR
"""
import os
import re
import subprocess
import sys

NAME = re.compile(r"`([\w./+-]+\.(?:h|hpp|cpp|c|py|sh|cmake|txt|md|in|conf|desktop|svg|png|cir|LIB))`")
ROW = re.compile(r"^\|\s*`([\w./-]+)`\s*\|")


def tree_files(source):
    try:
        out = subprocess.run(["git", "-C", source, "ls-files", "--cached", "--others", "--exclude-standard"],
                             capture_output=True, text=True, check=True).stdout
        return [line for line in out.splitlines() if line]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for top, dirs, files in os.walk(source):
            dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
            found += [os.path.relpath(os.path.join(top, f), source) for f in files]
        return found


def main(source):
    files = tree_files(source)
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    failures = 0
    with open(os.path.join(source, "docs", "architecture.md"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            row = ROW.match(line)
            folder = row.group(1).rstrip("/") + "/" if row and os.path.isdir(os.path.join(source, row.group(1))) else ""
            last_folder = ""
            for name in NAME.findall(line):
                if name.startswith("_"):
                    ok = any(p.endswith(name) and p.startswith(folder) for p in files)
                elif "/" in name:
                    ok = any(p in files or os.path.exists(os.path.join(source, p)) for p in (name, folder + name))
                    last_folder = os.path.dirname(name if name in files else folder + name) + "/"
                else:
                    near = [f for f in (last_folder, folder) if f]
                    paths = by_name.get(name, [])
                    ok = any(p.startswith(f) for p in paths for f in near) if near else bool(paths)
                if not ok:
                    print(f"docs/architecture.md:{number}: `{name}` is no file of the tree"
                          + (f" under {folder}" if folder else ""))
                    failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))

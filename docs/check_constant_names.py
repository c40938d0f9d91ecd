#!/usr/bin/env python3
"""Checks that a constant name declared in two headers has one value.

An `inline constexpr` constant at namespace scope is one symbol for the whole
program: two headers giving the same name different values is a clash the
compiler does not see (no file includes both), and the linker keeps either
definition. With shared libraries the dynamic linker picks one at run time, so
a message or control id silently becomes another's. Every such name declared
in more than one file must have the same value everywhere (better: one home).

A command id has exactly one name, the one in core/commands/command_ids.h:
any other declaration of a command id under a command name fails here
(docs/unify_command_names.py rewrites them to the one name).
"""
import collections
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import unify_command_names  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1]).resolve()

DECL = re.compile(r"^\s*inline\s+constexpr\s+[A-Za-z_][\w:<>\s]*?\s+([A-Za-z_]\w*\s*=\s*[^;]+);", re.M)


def split_top(text):
    """The comma-separated declarators of one declaration, commas inside
    brackets kept."""
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return parts


def namespace_scoped(text, at):
    """Whether the declaration at offset at lies outside any class, struct,
    function or anonymous namespace: only those are program-wide symbols."""
    depth_kinds = []
    i = 0
    for m in re.finditer(r"namespace\s*(\w[\w:]*)?\s*\{|[{}]", text[:at]):
        token = m.group(0)
        if token.startswith("namespace"):
            depth_kinds.append("named" if m.group(1) else "anonymous")
        elif token == "{":
            depth_kinds.append("other")
        elif depth_kinds:
            depth_kinds.pop()
    return all(kind == "named" for kind in depth_kinds)


values = collections.defaultdict(set)
for path in sorted(root.rglob("*.h")):
    rel = path.relative_to(root)
    if rel.parts[0].startswith("build") or rel.parts[0] == ".git":
        continue
    text = path.read_text(errors="replace")
    # Comments and strings would only confuse the brace count.
    text = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    for m in DECL.finditer(text):
        if not namespace_scoped(text, m.start()):
            continue
        for part in split_top(m.group(1)):
            if "=" not in part:
                continue
            name, value = part.split("=", 1)
            name = name.strip()
            value = " ".join(value.split()).rstrip("uU")
            if re.fullmatch(r"\w+", name):
                values[name].add((value, str(rel)))

faults = []
for name, found in sorted(values.items()):
    if len({v for v, _ in found}) > 1:
        where = ", ".join(f"{f} ({v})" for v, f in sorted(found, key=lambda x: x[1]))
        faults.append(f"{name} has different values: {where}")
faults += unify_command_names.find_second_names(root)
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)

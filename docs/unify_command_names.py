#!/usr/bin/env python3
"""Gives every command of the command table one name.

`core/commands/command_ids.h` names each command id once. This script finds
every other declaration of a command id under a second name anywhere in the
tree (`inline constexpr int kCmdRunPlot = 16068;`, an enumerator, a
`#define`, or a name defined as another command name), deletes it, rewrites
every use to the one name and includes `core/commands/command_ids.h` where
a file now needs it. A declaration of the one name itself outside that
header goes too.

A second name is a name starting with `kCmd`, or one of SECOND_NAMES below
(tool, cursor-mode and probe names that are command ids), whose value is a
command id. Names that merely share a number with a command (dialog
templates, control ids, range bounds) are left alone.

    docs/unify_command_names.py [--dry-run] [PATH...]

With paths, second names are rewritten only in files under them, and a
second name used outside them keeps its declaration (a later run over the
whole tree removes it); a declaration of the one name itself goes wherever
it is, since it clashes with command_ids.h in any file that sees both.
The script is idempotent: a second run finds nothing to do. Declarations it
shortens may pass the line length: `git clang-format` after it mends the
lines it changed.
`docs/check_constant_names.py` uses find_second_names() to fail while any
second name remains.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
IDS_HEADER = "core/commands/command_ids.h"

# Names outside the kCmd family that name command ids.
SECOND_NAMES = {
    "kCalcCommand", "kCommandDynamicAC", "kCommandDynamicDC", "kCommandMonteCarloOptions",
    "kCommandStatistics", "kCommandSteppingDialog", "kComponentTool", "kRecentPartTool",
    "kCursorKeyDown", "kCursorKeyLeft", "kCursorKeyRight", "kCursorKeyUp", "kCursorStepRight",
    "kCursorModeBottom", "kCursorModeGlobalHigh", "kCursorModeGlobalLow", "kCursorModeHigh",
    "kCursorModeInflection", "kCursorModeLow", "kCursorModeNext", "kCursorModeNextIn", "kCursorModePeak",
    "kCursorModeTop", "kCursorModeValley", "kEndModeScaleCommand", "kFitCommandId", "kFlipXCommand",
    "kGraphPaper", "kGridBold5", "kGridBold6", "kGridBoldUser", "kGridNone", "kGridNormal",
    "kLocalizeCommand", "kOptimizeRunCommand", "kPcbNetlistCommand", "kSchematicRepeatCommand",
    "kTolerancesCommandId", "kToolArc", "kToolBothBrk", "kToolBus", "kToolColour", "kToolComp",
    "kToolCursor", "kToolDiam", "kToolDigTrc", "kToolDigTrc2", "kToolEllipse", "kToolFlag", "kToolGraphic",
    "kToolHelp", "kToolInfo", "kToolLeftBrk", "kToolLine", "kToolLink", "kToolMeasureH", "kToolMeasureV",
    "kToolMeta", "kToolPTag", "kToolPan", "kToolPie", "kToolPolyClos", "kToolProbe", "kToolRect",
    "kToolRegionEnable", "kToolRightBrk", "kToolScale", "kToolSelect", "kToolShapeText", "kToolTag",
    "kToolText", "kToolTitleBlock", "kToolWire", "kToolWireDiagonal", "kProbeTool", "kProbeClear",
    "kProbeSeparate", "kProbeDeletePlots", "kProbeAddExpression", "kProbeGroupAutomatic", "kProbeCycleY",
    "kProbeCycleYView", "kProbeXFunctionMag", "kProbeYFunctionDb", "kProbeYOther", "kProbeYPower",
    "kFFTSelectTool", "kPMSelectTool",
    # Tests' names for table commands.
    "kColorButton", "kColour", "kDataPoints", "kFontButton", "kProbe", "kRectangleTool", "kSave",
    "kTagTool", "kUndo",
}

SOURCE_SUFFIXES = {".h", ".cpp", ".inc"}
VALUE = r"(?:0[xX][0-9A-Fa-f]+|\d+|[A-Za-z_]\w*)[uU]?"
# One constexpr statement at any scope: its head and its declarators.
CONSTEXPR = re.compile(
    r"^([ \t]*(?:(?:inline|static)[ \t]+)*constexpr[ \t]+(?:const[ \t]+)?(?:unsigned[ \t]+)?[\w:]+[ \t]+)"
    r"([A-Za-z_]\w*[ \t]*=[ \t]*" + VALUE + r"(?:[ \t]*,\s*[A-Za-z_]\w*[ \t]*=[ \t]*" + VALUE + r")*)"
    r"[ \t]*;([ \t]*//[^\n]*)?\n",
    re.M)
DEFINE = re.compile(r"^[ \t]*#define[ \t]+([A-Za-z_]\w*)[ \t]+(" + VALUE + r")[ \t]*(//[^\n]*)?\n", re.M)
ENUM = re.compile(r"\benum\b(?:[ \t]+class|[ \t]+struct)?[^{;()]*\{([^{}]*)\}", re.M)
ENUMERATOR = re.compile(r"^[ \t]*([A-Za-z_]\w*)[ \t]*(?:=[ \t]*(" + VALUE + r"))?[ \t]*,?[ \t]*(//[^\n]*)?(?:\n|$)",
                        re.M)
ONE_NAME = re.compile(r"^inline constexpr int (kCmd\w+) = (\d+);", re.M)


def is_candidate(name):
    return name.startswith("kCmd") or name in SECOND_NAMES


def number(text):
    text = text.rstrip("uU")
    if re.fullmatch(r"0[xX][0-9A-Fa-f]+", text):
        return int(text, 16)
    return int(text) if text.isdigit() else None


def one_names(root):
    """The one name of each command id, from command_ids.h: {name: id}."""
    return {m.group(1): int(m.group(2)) for m in ONE_NAME.finditer((root / IDS_HEADER).read_text())}


def source_files(root):
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root)
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        if rel.parts[0].startswith("build") or rel.parts[0].startswith("."):
            continue
        if str(rel) == IDS_HEADER:
            continue
        yield rel


def declarations(text):
    """Every (name, value text, kind, span) a file declares: constexpr
    declarators, #defines and enumerators with a value."""
    found = []
    for m in CONSTEXPR.finditer(text):
        for part in m.group(2).split(","):
            name, value = (s.strip() for s in part.split("=", 1))
            found.append((name, value, "constexpr", m.span()))
    for m in DEFINE.finditer(text):
        found.append((m.group(1), m.group(2), "define", m.span()))
    for m in ENUM.finditer(text):
        base = m.start(1)
        for e in ENUMERATOR.finditer(m.group(1)):
            if e.group(2):
                found.append((e.group(1), e.group(2), "enum", (base + e.start(), base + e.end())))
    return found


def scan(root):
    """{file: (text, declarations)} of the whole tree."""
    return {rel: (t, declarations(t)) for rel in source_files(root)
            for t in [(root / rel).read_text(errors="replace")]}


def resolver(tree, ids):
    """value(text): the set of numbers a value text stands for, following
    names through their declarations anywhere in the tree."""
    raw = {}
    for rel, (_, decls) in tree.items():
        for name, value, _, _ in decls:
            raw.setdefault(name, set()).add(value)

    def value(text, seen=()):
        n = number(text)
        if n is not None:
            return {n}
        if text in ids:
            return {ids[text]}
        if text in seen or text not in raw:
            return set()
        return set().union(*(value(v, seen + (text,)) for v in raw[text]))

    return value


def second_name_maps(tree, ids):
    """{file: {second name: one name}}: what each file's uses become. A name a
    .cpp declares itself means its own declaration there; elsewhere a name
    means what the headers declare it as, when they agree."""
    value = resolver(tree, ids)
    id_name = {v: n for n, v in ids.items()}
    in_headers, local = {}, {}
    for rel, (_, decls) in tree.items():
        for name, text, _, _ in decls:
            if not is_candidate(name):
                continue
            target = in_headers if rel.suffix == ".h" else local.setdefault(rel, {})
            target.setdefault(name, set()).update(value(text))

    def one(values):
        return id_name.get(next(iter(values))) if len(values) == 1 else None

    shared = {}
    for name, values in in_headers.items():
        if one(values):
            shared[name] = one(values)
        elif values & set(id_name):
            print(f"skipped {name}: headers declare it as {sorted(values)}", file=sys.stderr)
    maps = {}
    for rel in tree:
        m = dict(shared)
        for name, values in local.get(rel, {}).items():
            m.pop(name, None)
            if one(values):
                m[name] = one(values)
        maps[rel] = m
    return maps


def find_second_names(root):
    """Faults: each declaration of a command id outside command_ids.h."""
    ids = one_names(root)
    tree = scan(root)
    value = resolver(tree, ids)
    command_ids = set(ids.values())
    faults = []
    for rel, (_, decls) in tree.items():
        for name, text, _, _ in decls:
            values = value(text)
            if is_candidate(name) and len(values) == 1 and values <= command_ids:
                faults.append(f"{rel}: {name} = {text} names command {next(iter(values))} a second time "
                              f"(its one name is in {IDS_HEADER})")
    return faults


def add_include(text, rel):
    """The include of command_ids.h in sorted place among the project's
    includes (after a .cpp's own header)."""
    line = f'#include "{IDS_HEADER}"\n'
    if line in text:
        return text
    includes = list(re.finditer(r'^#include "([^"]+)"[^\n]*\n', text, re.M))
    if includes and rel.suffix == ".cpp" and pathlib.Path(includes[0].group(1)).stem == rel.stem:
        own, includes = includes[0], includes[1:]
        if not includes:
            return text[:own.end()] + "\n" + line + text[own.end():]
    if includes:
        for m in includes:
            if m.group(1) > IDS_HEADER:
                return text[:m.start()] + line + text[m.start():]
        return text[:includes[-1].end()] + line + text[includes[-1].end():]
    system = list(re.finditer(r"^#include <[^>]+>[^\n]*\n", text, re.M))
    if system:
        return text[:system[-1].end()] + "\n" + line + text[system[-1].end():]
    pragma = re.search(r"^#pragma once\n", text, re.M)
    at = pragma.end() if pragma else 0
    return text[:at] + "\n" + line + text[at:]


def remove_declarators(text, name_ok):
    """Deletes the declarators name_ok accepts; returns the text."""
    def constexpr(m):
        parts = [p.strip() for p in m.group(2).split(",")]
        keep = [p for p in parts if not name_ok(p.split("=", 1)[0].strip())]
        if len(keep) == len(parts):
            return m.group(0)
        if not keep:
            return ""
        return m.group(1) + ", ".join(keep) + ";" + (m.group(3) or "") + "\n"

    text = CONSTEXPR.sub(constexpr, text)
    text = DEFINE.sub(lambda m: "" if name_ok(m.group(1)) else m.group(0), text)

    def enum(m):
        body = m.group(1)
        out, pending_value = [], None
        entries = list(ENUMERATOR.finditer(body))
        pos = 0
        for e in entries:
            out.append(body[pos:e.start()])
            pos = e.end()
            name, value = e.group(1), e.group(2)
            if value and name_ok(name):
                pending_value = value  # the next implicit enumerator keeps its number
                continue
            seg = e.group(0)
            if pending_value is not None and not value:
                seg = re.sub(r"^([ \t]*" + name + r")", r"\1 = " + pending_value + " + 1", seg)
            pending_value = None
            out.append(seg)
        out.append(body[pos:])
        return m.group(0)[:m.start(1) - m.start()] + "".join(out) + m.group(0)[m.end(1) - m.start():]

    return ENUM.sub(enum, text)


USE = re.compile(r"\b((?:(?!orvx::)[A-Za-z_]\w*::)*)(k[A-Za-z]\w*)\b")


def unify(root, limits, dry_run):
    ids = one_names(root)
    tree = scan(root)
    maps = second_name_maps(tree, ids)

    folders = tuple(l.rstrip("/") + "/" for l in limits)
    files = set(limits)
    within = {rel: not limits or str(rel) in files or str(rel).startswith(folders) for rel in tree}

    def inside(rel):
        return within[rel]

    # A second name used by a file outside the paths keeps its declaration
    # and its uses, for a later run over the whole tree.
    kept = set()
    if limits:
        for rel, (text, decls) in tree.items():
            if not inside(rel):
                m = maps[rel]
                own = {d[0] for d in decls} if rel.suffix != ".h" else set()
                kept.update(n for n in set(u[1] for u in USE.findall(text))
                            if n in m and m[n] != n and n not in own)
    changed, renamed = [], set()
    for rel, (text, _) in tree.items():
        # Outside the paths, only declarations of the one name itself go: they
        # would clash with command_ids.h wherever both are seen.
        here = inside(rel)
        m = {n: o for n, o in maps[rel].items() if n not in kept and (here or n == o)}
        if not m:
            continue
        new = remove_declarators(text, lambda n: n in m)
        declared_here = new != text

        def use(u):
            if u.group(2) not in m:
                return u.group(0)
            renamed.add(u.group(2))
            return m[u.group(2)]

        new = USE.sub(use, new)
        if new != text:
            if declared_here or any(n in ids for n in set(x[1] for x in USE.findall(new))):
                new = add_include(new, rel)
            changed.append(rel)
            if not dry_run:
                (root / rel).write_text(new)
    for rel in changed:
        print(rel)
    print(f"{len(changed)} files changed; {len([n for n in renamed if n not in ids])} second names rewritten; "
          f"{len(kept)} kept for files outside the paths", file=sys.stderr)


def main(argv):
    dry_run = "--dry-run" in argv
    limits = [a for a in argv if a != "--dry-run"]
    unify(ROOT, limits, dry_run)


if __name__ == "__main__":
    main(sys.argv[1:])

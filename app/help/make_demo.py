#!/usr/bin/env python3
"""Assembles the demonstration script demo.ov11 from its source (demo.txt by
default): one instruction a line, '#' starts a comment, ':ID' puts label ID
(a topic's command id or a jump target) at the next instruction. Arguments
are integers or double-quoted strings with C escapes.

  python3 make_demo.py [SOURCE [OUTPUT]]

The file: the 24-byte tagged header ("DMO", version 1, "Orvane"), the code
size and code, the label count, the label ids and their code offsets."""
import ast
import pathlib
import shlex
import struct
import sys

# name: (opcode, layout); h int16, H uint16, b byte, sN string of at most
# N-1 characters. The guards and the call have forms of their own below.
OPS = {
    "nop": (1, "h"), "key": (4, "h"), "activate_document": (5, ""), "activate_plot": (6, ""),
    "drag": (9, "hhhh"), "check": (10, "H"), "set_check": (11, "Hb"), "note": (12, "bs200s1000hh"),
    "point_grid": (13, "hhh"), "pause": (15, "h"), "component_menu": (17, "s601"),
    "move_grid": (18, "hhh"), "drag_small": (21, "bbbb"), "speed": (22, "h"), "fast": (24, "h"),
    "move_percent": (25, "hhh"), "tool_button": (27, "H"), "click_control": (28, "H"),
    "left_down": (29, "h"), "left_up": (30, "h"), "right_down": (31, "h"), "right_up": (32, "h"),
    "clear_text": (33, ""), "type": (34, "s500"), "drag_selection": (35, "bb"), "menu": (36, "H"),
    "click_grid": (37, "hhh"), "place_turned": (38, "bbb"), "close_note": (39, ""), "alt_key": (40, "b"),
    "jump_if": (41, "bh"), "point_control": (42, "H"), "confirm_choice": (43, ""), "return": (45, ""),
    "component": (46, "s601"), "command": (47, "H"), "ctrl_on": (48, ""), "ctrl_off": (49, ""),
    "shift_on": (50, ""), "shift_off": (51, ""), "combo": (52, "Hs100"), "sheet_page": (55, "H"),
    "main_command": (56, "H"), "filter_sheet": (57, ""), "filter_plot": (58, ""), "multi_select": (59, "Hs500"),
    "point_part": (60, "s500h"), "click_part": (61, "s500h"), "tab_control": (62, "HH"),
    "attribute_dialog": (63, ""), "list_view": (65, "Hs500"), "clear_optimization": (66, ""),
    "click_sheet_control": (67, "H"), "select_text": (69, "Hhh"), "replace_text": (70, "Hs200"),
    "alt_on": (71, ""), "alt_off": (72, ""), "click_fast": (73, "H"), "mark": (74, "b"),
    "point_list": (75, "Hs500"), "caret": (76, "hhh"), "type_path": (77, "s500"), "select_tab": (78, "HH"),
    "end": (100, ""),
}


def fail(where, reason):
    sys.exit(f"{where}: {reason}")


def string(value, limit, where):
    if not isinstance(value, str):
        fail(where, "a string is needed")
    data = value.encode("latin-1")
    if len(data) >= limit or b"\0" in data:
        fail(where, f"string longer than {limit - 1} characters")
    return data + b"\0"


def number(value, kind, where):
    if not isinstance(value, int):
        fail(where, "a number is needed")
    low, high = {"h": (-32768, 32767), "H": (0, 65535), "b": (0, 255)}[kind]
    if not low <= value <= high:
        fail(where, f"{value} outside {low}..{high}")
    return struct.pack({"h": "<h", "H": "<H", "b": "<B"}[kind], value)


def encode(layout, args, where):
    out, i, k = b"", 0, 0
    while i < len(layout):
        kind = layout[i]
        if k >= len(args):
            fail(where, "too few arguments")
        if kind == "s":
            j = i + 1
            while j < len(layout) and layout[j].isdigit():
                j += 1
            out += string(args[k], int(layout[i + 1:j]), where)
            i = j
        else:
            out += number(args[k], kind, where)
            i += 1
        k += 1
    if k != len(args):
        fail(where, "too many arguments")
    return out


def assemble(source_text, name="demo.txt"):
    code, labels = b"", []
    for line_no, raw in enumerate(source_text.splitlines(), 1):
        where = f"{name}:{line_no}"
        words = shlex.split(raw, comments=True, posix=False)
        if not words:
            continue
        if words[0].startswith(":"):
            labels.append((int(words[0][1:]), len(code)))
            continue
        op, args = words[0], [ast.literal_eval(w) for w in words[1:]]
        if op in ("guard_edit", "guard_combo"):  # id "text": the text is typed unless already there
            code += bytes([8 if op == "guard_edit" else 68]) + encode("H", args[:1], where)
            code += bytes([34]) + string(args[1] if len(args) == 2 else None, 100, where)
        elif op == "call":  # label ["argument"]
            code += bytes([44]) + encode("h", args[:1], where) + bytes([1 if len(args) > 1 else 0])
            if len(args) > 1:
                code += encode("s200", args[1:], where)
        elif op in OPS:
            opcode, layout = OPS[op]
            code += bytes([opcode]) + encode(layout, args, where)
        else:
            fail(where, f"unknown instruction {op}")
    for label, offset in labels:
        if offset >= len(code):
            fail(name, f"label {label} has no instruction after it")
    header = b"DMO\0" + struct.pack("<i", 1) + b"Orvane".ljust(12, b"\0") + struct.pack("<i", 0)
    table = struct.pack("<i", len(labels))
    table += b"".join(struct.pack("<i", label) for label, _ in labels)
    table += b"".join(struct.pack("<i", offset) for _, offset in labels)
    return header + struct.pack("<i", len(code)) + code + table


if __name__ == "__main__":
    here = pathlib.Path(__file__).parent
    source = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here / "demo.txt"
    target = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else here / "demo.ov11"
    target.write_bytes(assemble(source.read_text(encoding="latin-1"), source.name))

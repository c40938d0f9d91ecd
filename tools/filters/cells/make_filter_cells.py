#!/usr/bin/env python3
"""Writes FILTER.BIN, the stage cells a generated filter circuit is built from.

Each cell is a small schematic in grid units. Parts are named by the
component group that gives their value (R1..R12, C1..C5, L1..L5); the grid
texts "In" and "Out" mark the terminals, "VP" and "VM" name the op-amp
supply nodes, and the cells that are appended at the end of a circuit carry
an "OUT" text at their output. Pin offsets of the standard parts: two-pin
parts (0,0) and (6,0); ground (0,0); op-amp + (0,1), - (0,-1), VEE (3,3),
output (6,0), VCC (3,-3). Rotation 1 turns (6,0) into (0,6).

Usage: make_filter_cells.py OUTPUT
"""
import struct
import sys

RESISTOR, INDUCTOR, CAPACITOR, GROUND, OPAMP = 2, 3, 4, 18, 19
TEXT, WIRE = -2, -1


class Cell:
    def __init__(self, name):
        self.name = name
        self.records = []

    def part(self, kind, name, x, y, rotation=0):
        if rotation % 2:
            offsets = (12, 16, 12, 32)
        else:
            offsets = (16, -12, 16, 12)
        self.records.append(struct.pack("<h6s2i4ih6x", kind, name.encode(), x, y, *offsets, rotation))
        return self

    def ground(self, x, y):
        return self.part(GROUND, "", x, y)

    def wire(self, *points):
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            self.records.append(struct.pack("<h6s2i16x2i", WIRE, b"", x1, y1, x2, y2))
        return self

    def text(self, text, x, y):
        assert len(text) < 6, text  # five characters and the terminating NUL
        self.records.append(struct.pack("<h6s2i24x", TEXT, text.encode(), x, y))
        return self


def sallen_key_low_pass():
    c = Cell("LS").text("In", 0, 13)
    c.part(RESISTOR, "R1", 0, 13).part(RESISTOR, "R2", 6, 13)
    c.wire((12, 13), (14, 13)).wire((14, 13), (20, 13))
    c.part(CAPACITOR, "C1", 14, 13, 1).ground(14, 19)
    c.part(CAPACITOR, "C2", 6, 5, 1).wire((6, 11), (6, 13))
    c.wire((6, 5), (30, 5), (30, 12))
    c.part(OPAMP, "X1", 20, 12).text("VP", 23, 9).text("VM", 23, 15)
    c.wire((26, 12), (28, 12)).wire((28, 12), (30, 12)).wire((30, 12), (32, 12))
    c.part(RESISTOR, "R3", 12, 8).ground(12, 8)
    c.wire((18, 8), (18, 11), (20, 11))
    c.part(RESISTOR, "R4", 18, 8).wire((24, 8), (28, 8), (28, 12))
    return c.text("Out", 32, 12)


def inverting_stage(name):
    """R1 into the inverting input, R2 (and for a first-order stage C1) back
    from the output: gain -R2/R1, pole 1/(R2·C1)."""
    c = Cell(name).text("In", 0, 10)
    c.part(RESISTOR, "R1", 0, 10).wire((6, 10), (8, 10)).wire((8, 10), (12, 10))
    c.part(OPAMP, "X1", 12, 11).text("VP", 15, 8).text("VM", 15, 14)
    c.wire((12, 12), (10, 12), (10, 14)).ground(10, 14)
    c.wire((8, 10), (8, 6)).part(RESISTOR, "R2", 8, 6).wire((14, 6), (20, 6))
    if name != "GADJ":
        c.wire((8, 6), (8, 2)).part(CAPACITOR, "C1", 8, 2).wire((14, 2), (20, 2), (20, 6))
    c.wire((20, 6), (20, 11)).wire((18, 11), (20, 11)).wire((20, 11), (22, 11))
    return c.text("Out", 22, 11).text("OUT", 22, 11)


def follower_low_pass():
    """R1 and C1 to ground, then a non-inverting amplifier 1 + R3/R2."""
    c = Cell("LODD2").text("In", 0, 10)
    c.part(RESISTOR, "R1", 0, 10).part(CAPACITOR, "C1", 6, 10, 1).ground(6, 16)
    c.wire((6, 10), (12, 10)).part(OPAMP, "X1", 12, 9).text("VP", 15, 6).text("VM", 15, 12)
    c.part(RESISTOR, "R2", 6, 8).ground(6, 8)
    c.wire((12, 8), (12, 4)).part(RESISTOR, "R3", 12, 4).wire((18, 4), (18, 9)).wire((18, 9), (20, 9))
    return c.text("Out", 20, 9).text("OUT", 20, 9)


def ladder(name, series_first, shunt=True, series=True, end=False):
    """One section of an LC ladder: the shunt capacitor C1 and the series
    inductor L1, in the order of the ladder form."""
    c = Cell(name).text("In", 0, 10)
    x = 0
    for element in (("L", "C") if series_first else ("C", "L")):
        if element == "C" and shunt:
            c.wire((x, 10), (x + 2, 10)).part(CAPACITOR, "C1", x + 2, 10, 1).ground(x + 2, 16)
            x += 2
        elif element == "L" and series:
            c.part(INDUCTOR, "L1", x, 10)
            x += 6
    if x == 0 or not series:
        c.wire((x, 10), (x + 2, 10))
        x += 2
    c.text("Out", x, 10)
    if end:
        c.text("OUT", x, 10)
    return c


def cells():
    return [
        sallen_key_low_pass(),
        inverting_stage("LODD1"),
        follower_low_pass(),
        inverting_stage("GADJ"),
        ladder("P_LS", False),
        ladder("P_LS_E", False, series=False, end=True),
        ladder("P_LD", True),
        ladder("P_LD_E", True, shunt=False, end=True),
    ]


def library(all_cells):
    names, counts, firsts, records = b"", b"", b"", b""
    total = 0
    for cell in all_cells:
        names += struct.pack("<12s", cell.name.encode())
        counts += struct.pack("<i", len(cell.records))
        firsts += struct.pack("<i", total)
        records += b"".join(cell.records)
        total += len(cell.records)
    header = struct.pack("<4si12si", b"BIN", 0x20000, b"Orvane", 0)
    return header + struct.pack("<2i", len(all_cells), total) + names + counts + firsts + records


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(library(cells()))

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


# Every cell is drawn 10 steps lower than written below: the generation
# places the supplies and test sources at fixed points above and left of
# the first cell's input (the switch's lower contact sits one step below
# the input, the supply batteries reach down to y = 11), so every input
# lies at y = 19 or lower.
DOWN = 10


class Cell:
    def __init__(self, name):
        self.name = name
        self.records = []

    def part(self, kind, name, x, y, rotation=0):
        if rotation % 2:
            offsets = (12, 16, 12, 32)
        else:
            offsets = (16, -12, 16, 12)
        self.records.append(struct.pack("<h6s2i4ih6x", kind, name.encode(), x, y + DOWN, *offsets, rotation))
        return self

    def ground(self, x, y):
        return self.part(GROUND, "", x, y)

    def wire(self, *points):
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            self.records.append(struct.pack("<h6s2i16x2i", WIRE, b"", x1, y1 + DOWN, x2, y2 + DOWN))
        return self

    def text(self, text, x, y):
        assert len(text) < 6, text  # five characters and the terminating NUL
        self.records.append(struct.pack("<h6s2i24x", TEXT, text.encode(), x, y + DOWN))
        return self


def sallen_key(name, high_pass):
    """The unity-gain Sallen-Key section with the gain network R3 (to
    ground) and R4 (from the output) at the inverting input. Low-pass: R1
    and R2 in the line, C2 back from the output, C1 to ground; high-pass:
    C1 and C2 in the line, R1 back from the output, R2 to ground."""
    line = (CAPACITOR, "C1", CAPACITOR, "C2") if high_pass else (RESISTOR, "R1", RESISTOR, "R2")
    back, ground = ((RESISTOR, "R1"), (RESISTOR, "R2")) if high_pass else ((CAPACITOR, "C2"), (CAPACITOR, "C1"))
    c = Cell(name).text("In", 0, 13)
    c.part(line[0], line[1], 0, 13).part(line[2], line[3], 6, 13)
    c.wire((12, 13), (14, 13)).wire((14, 13), (20, 13))
    c.part(ground[0], ground[1], 14, 13, 1).ground(14, 19)
    c.part(back[0], back[1], 6, 5, 1).wire((6, 11), (6, 13))
    c.wire((6, 5), (30, 5), (30, 12))
    c.part(OPAMP, "X1", 20, 12).text("VP", 23, 9).text("VM", 23, 15)
    c.wire((26, 12), (28, 12)).wire((28, 12), (30, 12)).wire((30, 12), (32, 12))
    c.part(RESISTOR, "R3", 12, 8).ground(12, 8)
    c.wire((18, 8), (18, 11), (20, 11))
    c.part(RESISTOR, "R4", 18, 8).wire((24, 8), (28, 8), (28, 12))
    return c.text("Out", 32, 12)


def multiple_feedback(name, in_a, a_ground, a_b, b_out, a_out):
    """The multiple-feedback section: node A between the input part and the
    inverting input's part, with a part to ground and one back from the
    output; node B (the inverting input) with its own part back from the
    output. Parts are given as (kind, name) by place."""
    c = Cell(name).text("In", 0, 10)
    c.part(*in_a, 0, 10).part(*a_ground, 6, 10, 1).ground(6, 16)
    c.wire((6, 10), (8, 10)).part(*a_b, 8, 10).wire((14, 10), (16, 10))
    c.part(OPAMP, "X1", 16, 11).text("VP", 19, 8).text("VM", 19, 14)
    c.wire((16, 12), (16, 14)).ground(16, 14)
    c.wire((14, 10), (14, 6)).part(*b_out, 14, 6).wire((20, 6), (24, 6), (24, 11))
    c.wire((22, 11), (24, 11)).wire((24, 11), (26, 11))
    c.wire((6, 10), (6, 3)).part(*a_out, 6, 3).wire((12, 3), (26, 3), (26, 11))
    return c.text("Out", 26, 11)


def first_inverting_stage(name, into, upper, lower):
    """A cell's first stage: the input element (kind, name) into X1's
    inverting input, the upper and the lower element (the lower one left
    out when None) side by side back from X1's output, which goes on to
    (22, 11)."""
    c = Cell(name).text("In", 0, 10)
    c.part(into[0], into[1], 0, 10).wire((6, 10), (8, 10)).wire((8, 10), (12, 10))
    c.part(OPAMP, "X1", 12, 11).text("VP", 15, 8).text("VM", 15, 14)
    c.wire((12, 12), (10, 12), (10, 14)).ground(10, 14)
    c.wire((8, 10), (8, 6)).part(upper[0], upper[1], 8, 6).wire((14, 6), (20, 6))
    if lower:
        c.wire((8, 6), (8, 2)).part(lower[0], lower[1], 8, 2).wire((14, 2), (20, 2), (20, 6))
    c.wire((20, 6), (20, 11)).wire((18, 11), (20, 11)).wire((20, 11), (22, 11))
    return c


def inverting_stage(name):
    """R1 into the inverting input, R2 (and for a first-order stage C1) back
    from the output: gain -R2/R1, pole 1/(R2·C1)."""
    c = first_inverting_stage(name, (RESISTOR, "R1"), (RESISTOR, "R2"),
                              None if name == "GADJ" else (CAPACITOR, "C1"))
    return c.text("Out", 22, 11).text("OUT", 22, 11)


def first_order_follower(name, high_pass, gain_network, network=("R2", "R3")):
    """An RC section into a non-inverting amplifier: low-pass R1 in the line
    and C1 to ground, high-pass C1 in the line and R1 to ground; the
    amplifier 1 + R3/R2 (R2 to ground; network names the two), or a
    follower without the network."""
    c = Cell(name).text("In", 0, 10)
    if high_pass:
        c.part(CAPACITOR, "C1", 0, 10).part(RESISTOR, "R1", 6, 10, 1).ground(6, 16)
    else:
        c.part(RESISTOR, "R1", 0, 10).part(CAPACITOR, "C1", 6, 10, 1).ground(6, 16)
    c.wire((6, 10), (12, 10)).part(OPAMP, "X1", 12, 9).text("VP", 15, 6).text("VM", 15, 12)
    if gain_network:
        c.part(RESISTOR, network[0], 6, 8).ground(6, 8)
        c.wire((12, 8), (12, 4)).part(RESISTOR, network[1], 12, 4).wire((18, 4), (18, 9))
    else:
        c.wire((12, 8), (12, 4), (18, 4), (18, 9))
    c.wire((18, 9), (20, 9))
    return c.text("Out", 20, 9).text("OUT", 20, 9)


KIND_OF = {"L": INDUCTOR, "C": CAPACITOR, "R": RESISTOR}


def inverting_high_pass(name):
    """C1 into the inverting input, R1 and C2 side by side back from the
    output: -s·C1·R1/(1 + s·C2·R1)."""
    c = first_inverting_stage(name, (CAPACITOR, "C1"), (RESISTOR, "R1"), (CAPACITOR, "C2"))
    return c.text("Out", 22, 11).text("OUT", 22, 11)


def ladder(name, elements, end=False):
    """Sections of an LC ladder along y = 10, element by element. In the
    line: parts in series joined by "+", each a part or a parallel pair
    ("L1", "L1+C1", "L2|C2", "L2|C2+L3|C3"). To ground: a part, a series
    pair, a parallel pair ("C1", "L1+C1", "C1|L1"), a parallel pair with a
    part below its second ("C1|L1+R1"), or branches side by side
    ("L2+C2,L3+C3,R2")."""
    c = Cell(name).text("In", 0, 10)
    x = 0
    for shunt, element in elements:
        parts = element.replace("|", "+").replace(",", "+").split("+")
        kinds = [KIND_OF[p[0]] for p in parts]
        if shunt:
            c.wire((x, 10), (x + 2, 10))
            x += 2
            if "," in element:  # branches to ground side by side
                for k, branch in enumerate(element.split(",")):
                    if k:
                        c.wire((x, 10), (x + 2, 10))
                        x += 2
                    y = 10
                    for part in branch.split("+"):
                        c.part(KIND_OF[part[0]], part, x, y, 1)
                        y += 6
                    c.ground(x, y)
            elif len(parts) == 1:
                c.part(kinds[0], parts[0], x, 10, 1).ground(x, 16)
            elif "|" not in element:  # a series pair to ground
                c.part(kinds[0], parts[0], x, 10, 1).part(kinds[1], parts[1], x, 16, 1).ground(x, 22)
            elif len(parts) == 3:  # a parallel pair, the third part below the second
                c.part(kinds[0], parts[0], x, 10, 1).ground(x, 16).wire((x, 10), (x + 2, 10))
                c.part(kinds[1], parts[1], x + 2, 10, 1).part(kinds[2], parts[2], x + 2, 16, 1).ground(x + 2, 22)
                x += 2
            else:  # a parallel pair to ground
                c.part(kinds[0], parts[0], x, 10, 1).wire((x, 10), (x + 2, 10))
                c.part(kinds[1], parts[1], x + 2, 10, 1).wire((x, 16), (x + 2, 16)).ground(x, 16)
                x += 2
            continue
        for segment in element.split("+"):
            if "|" in segment:  # a parallel pair in the line
                a, b = segment.split("|")
                c.part(KIND_OF[a[0]], a, x, 10).part(KIND_OF[b[0]], b, x, 7)
                c.wire((x, 10), (x, 7)).wire((x + 6, 10), (x + 6, 7))
            else:
                c.part(KIND_OF[segment[0]], segment, x, 10)
            x += 6
    if elements[-1][0] == SHUNT:
        # The output stands clear of the last shunt element: the load
        # resistor is drawn down from it.
        c.wire((x, 10), (x + 2, 10))
        x += 2
    c.text("Out", x, 10)
    if end:
        c.text("OUT", x, 10)
    return c


SHUNT, SERIES = True, False
# The ladder's odd elements take the first pair of groups, even ones the
# second (band-pass and notch resonators); the standard form starts with a
# shunt element, the dual with a series one.
LADDERS = [
    ("P_LS", [(SHUNT, "C1"), (SERIES, "L1")]),
    ("P_LD", [(SERIES, "L1"), (SHUNT, "C1")]),
    ("P_HS", [(SHUNT, "L1"), (SERIES, "C1")]),
    ("P_HD", [(SERIES, "C1"), (SHUNT, "L1")]),
    ("P_PS", [(SHUNT, "C1|L1"), (SERIES, "L2+C2")]),
    ("P_PD", [(SERIES, "L1+C1"), (SHUNT, "C2|L2")]),
    ("P_NS", [(SHUNT, "L1+C1"), (SERIES, "L2|C2")]),
    ("P_ND", [(SERIES, "L1|C1"), (SHUNT, "L2+C2")]),
    # Responses with zeros: the series arm a tank (low-pass and high-pass),
    # or two tanks in series (band-pass and notch); in the dual the shunt
    # arm is a series circuit, or two side by side. R1, a hundred
    # micro-ohms, breaks the loop of inductors the standard band-pass would
    # close through ground; R2, ten million times the termination, gives
    # the nodes between the capacitors of the high-pass and band-pass duals
    # their path to ground for the operating point.
    ("P_L_E_S", [(SHUNT, "C1"), (SERIES, "L1|C2")]),
    ("P_L_E_D", [(SERIES, "L1"), (SHUNT, "L2+C1")]),
    ("P_H_E_S", [(SHUNT, "L1"), (SERIES, "C1|L2")]),
    ("P_H_E_D", [(SERIES, "C1"), (SHUNT, "L1+C2,R2")]),
    ("P_P_E_S", [(SHUNT, "C1|L1+R1"), (SERIES, "L2|C2+L3|C3")]),
    ("P_P_E_D", [(SERIES, "L1+C1"), (SHUNT, "L2+C2,L3+C3,R2")]),
    ("P_N_E_S", [(SHUNT, "L1+C1"), (SERIES, "L2|C2+L3|C3")]),
    ("P_N_E_D", [(SERIES, "L1|C1"), (SHUNT, "L2+C2,L3+C3")]),
]


def ladders():
    out = []
    for name, elements in LADDERS:
        out.append(ladder(name, elements))
        out.append(ladder(name + "_E", elements[:1], end=True))
    return out


def tow_thomas_2(name):
    """The universal Tow-Thomas biquad: the lossy integrator (C2, R4) whose
    output is the cell's output, the integrator (R5, C3), the inverter (R6,
    R7) and R8 closing the loop; the input reaches the first integrator
    through R1 and C1, the second through R2 and the inverter through R3.
    V1/Vin = -(s²C1C3 + sG1C3 + G8G2 - ...)/(s²C2C3 + sG4C3 + G8G5) with R6 = R7.
    The output line crosses R8's line without a junction."""
    c = Cell(name).text("In", 0, 20)
    c.wire((0, 20), (4, 20)).wire((4, 20), (4, 15)).wire((4, 15), (4, 12)).wire((4, 20), (4, 26))
    c.wire((4, 15), (6, 15)).part(RESISTOR, "R1", 6, 15)
    c.wire((4, 12), (6, 12)).part(CAPACITOR, "C1", 6, 12)
    c.wire((12, 15), (16, 15)).wire((12, 15), (12, 12)).wire((12, 12), (12, 8)).wire((12, 8), (12, 5))
    c.part(OPAMP, "X1", 16, 16).text("VP", 19, 13).text("VM", 19, 19)
    c.wire((16, 17), (14, 17), (14, 19)).ground(14, 19)
    c.part(CAPACITOR, "C2", 12, 8).part(RESISTOR, "R4", 12, 5)
    c.wire((18, 8), (24, 8)).wire((18, 5), (24, 5)).wire((24, 5), (24, 8)).wire((24, 8), (24, 16))
    c.wire((22, 16), (24, 16))
    c.wire((24, 16), (26, 16)).part(RESISTOR, "R5", 26, 16).wire((32, 16), (34, 16))
    c.part(OPAMP, "X2", 34, 17).text("VP", 37, 14).text("VM", 37, 20)
    c.wire((34, 18), (34, 20)).ground(34, 20)
    c.wire((32, 16), (32, 11)).part(CAPACITOR, "C3", 32, 11).wire((38, 11), (42, 11), (42, 17))
    c.wire((40, 17), (42, 17))
    c.wire((4, 26), (26, 26)).part(RESISTOR, "R2", 26, 26).wire((32, 26), (32, 16))
    c.part(OPAMP, "X3", 50, 18, 4).text("VM", 53, 15).text("VP", 53, 21)
    c.wire((42, 17), (42, 19), (44, 19)).part(RESISTOR, "R6", 44, 19)
    c.wire((50, 17), (50, 14)).ground(50, 14)
    c.wire((50, 19), (50, 23)).part(RESISTOR, "R7", 50, 23).wire((56, 23), (58, 23), (58, 18))
    c.wire((56, 18), (58, 18))
    c.wire((26, 26), (26, 28), (44, 28)).part(RESISTOR, "R3", 44, 28).wire((50, 28), (50, 23))
    c.wire((58, 18), (58, 3), (18, 3)).part(RESISTOR, "R8", 12, 3).wire((12, 5), (12, 3))
    c.wire((24, 5), (24, 1), (60, 1))
    return c.text("Out", 60, 1)


def sallen_key_band_pass(name):
    """The equal-component Sallen-Key band-pass: R1 from the input and R6
    to ground divide the drive into node A, which has C1 to ground, R3 back
    from the output and C2 on to the non-inverting input (R2 to ground
    there); the amplifier 1 + R5/R4 (R4 to ground)."""
    c = Cell(name).text("In", 0, 13)
    c.part(RESISTOR, "R1", 0, 13).part(RESISTOR, "R6", 6, 13, 1).ground(6, 19)
    c.wire((6, 13), (8, 13)).part(CAPACITOR, "C1", 8, 13, 1).ground(8, 19)
    c.part(CAPACITOR, "C2", 8, 13).wire((14, 13), (20, 13))
    c.part(RESISTOR, "R2", 14, 13, 1).ground(14, 19)
    c.part(RESISTOR, "R3", 6, 5, 1).wire((6, 11), (6, 13))
    c.wire((6, 5), (30, 5), (30, 12))
    c.part(OPAMP, "X1", 20, 12).text("VP", 23, 9).text("VM", 23, 15)
    c.wire((26, 12), (28, 12)).wire((28, 12), (30, 12)).wire((30, 12), (32, 12))
    c.part(RESISTOR, "R4", 12, 8).ground(12, 8)
    c.wire((18, 8), (18, 11), (20, 11))
    c.part(RESISTOR, "R5", 18, 8).wire((24, 8), (28, 8), (28, 12))
    return c.text("Out", 32, 12)


def three_amp_loop(name, in2, amp2, fb2, in3, amp3, fb3):
    """The loop of three inverting op-amp stages the Tow-Thomas and
    Fleischer-Tow cells share: R4 from the input into the lossy integrator
    X1 (C1 with R1 across it), then two stages, each an input element, an
    op-amp and a feedback element (kind and name given), and R3 from the
    last output back to X1's input."""
    c = first_inverting_stage(name, (RESISTOR, "R4"), (CAPACITOR, "C1"), (RESISTOR, "R1"))
    c.part(in2[0], in2[1], 22, 11).wire((28, 11), (30, 11))
    c.part(OPAMP, amp2, 30, 12).text("VP", 33, 9).text("VM", 33, 15)
    c.wire((30, 13), (28, 13), (28, 15)).ground(28, 15)
    c.wire((28, 11), (28, 7)).part(fb2[0], fb2[1], 28, 7).wire((34, 7), (38, 7), (38, 12))
    c.wire((36, 12), (38, 12)).wire((38, 12), (40, 12))
    c.part(in3[0], in3[1], 40, 12).wire((46, 12), (48, 12))
    c.part(OPAMP, amp3, 48, 13).text("VP", 51, 10).text("VM", 51, 16)
    c.wire((48, 14), (46, 14), (46, 16)).ground(46, 16)
    c.wire((46, 12), (46, 8)).part(fb3[0], fb3[1], 46, 8).wire((52, 8), (56, 8), (56, 13))
    c.wire((54, 13), (56, 13)).wire((56, 13), (56, 20))
    c.wire((6, 10), (6, 20)).part(RESISTOR, "R3", 6, 20).wire((12, 20), (56, 20))
    return c


def tow_thomas(name, band_pass):
    """The Tow-Thomas biquad: the lossy integrator X1 (C1 with R1 across
    it) fed by R4 from the input and R3 from the inverter, the integrator X2
    (R2, C2) and the inverter X3 (R5, R6). The band-pass output is X1's, the
    low-pass X2's: V2/Vin = G4·G2/(s² + s·G1 + G2·G3) with unit capacitors."""
    c = three_amp_loop(name, (RESISTOR, "R2"), "X2", (CAPACITOR, "C2"), (RESISTOR, "R5"), "X3", (RESISTOR, "R6"))
    # The output runs below the loop, clear of every pin.
    c.wire((20, 11) if band_pass else (38, 12), (20, 22) if band_pass else (38, 22)).wire(
        (20, 22) if band_pass else (38, 22), (58, 22))
    return c.text("Out", 58, 22)


def state_variable(name, output):
    """The KHN state-variable biquad: the summer X1 (R3 from the low-pass
    output and R6 back from its own high-pass output at the inverting input,
    R1 from the input and R2 from the band-pass output at the other) and the
    integrators X2 (R4, C1: band-pass) and X3 (R5, C2: low-pass). With
    e = R6/R3 and R1 = R2 the summer gives HP = -e·LP + (1 + e)(Vin + BP)/2."""
    c = Cell(name).text("In", 0, 14)
    c.part(RESISTOR, "R1", 0, 14).wire((6, 14), (10, 14)).wire((10, 14), (10, 12)).wire((10, 12), (12, 12))
    c.part(OPAMP, "X1", 12, 11).text("VP", 15, 8).text("VM", 15, 14)
    c.wire((12, 10), (12, 6)).part(RESISTOR, "R6", 12, 6).wire((18, 6), (20, 6), (20, 11))
    c.wire((18, 11), (20, 11)).wire((12, 6), (12, 2)).part(RESISTOR, "R3", 12, 2)
    c.wire((20, 11), (22, 11)).part(RESISTOR, "R4", 22, 11).wire((28, 11), (30, 11))
    c.part(OPAMP, "X2", 30, 12).text("VP", 33, 9).text("VM", 33, 15)
    c.wire((30, 13), (28, 13), (28, 15)).ground(28, 15)
    c.wire((28, 11), (28, 7)).part(CAPACITOR, "C1", 28, 7).wire((34, 7), (38, 7), (38, 12))
    c.wire((36, 12), (38, 12)).wire((38, 12), (40, 12))
    c.part(RESISTOR, "R5", 40, 12).wire((46, 12), (48, 12))
    c.part(OPAMP, "X3", 48, 13).text("VP", 51, 10).text("VM", 51, 16)
    c.wire((48, 14), (46, 14), (46, 16)).ground(46, 16)
    c.wire((46, 12), (46, 8)).part(CAPACITOR, "C2", 46, 8).wire((52, 8), (56, 8), (56, 13))
    c.wire((54, 13), (56, 13))
    c.wire((56, 8), (56, 2)).wire((56, 2), (18, 2))
    c.wire((38, 12), (38, 18)).wire((38, 18), (16, 18)).part(RESISTOR, "R2", 10, 18).wire((10, 14), (10, 18))
    # The output runs below the loop, clear of every pin.
    start = {"low": (56, 13), "high": (20, 11), "band": (38, 18)}[output]
    c.wire(start, (start[0], 22)).wire((start[0], 22), (58, 22))
    return c.text("Out", 58, 22)


def fleischer_tow(name):
    """The Fleischer-Tow biquad: the lossy integrator X1 (C1 with R1 across
    it), the inverting summer X3 (R7 from X1, R8 back) and the integrator
    X2 (R2 from X3, C2), closed by R3 from X2 to X1. The input reaches X1
    through R4, X2 through R6 and the summer through R5, which sets the s²
    term; the output is the summer's. With unit capacitors the poles are
    s² + G1·s + G2·G3·G7/G8."""
    c = three_amp_loop(name, (RESISTOR, "R7"), "X3", (RESISTOR, "R8"), (RESISTOR, "R2"), "X2", (CAPACITOR, "C2"))
    # The input line over the top to the summer (R5) and the integrator (R6).
    c.wire((0, 10), (0, -1)).wire((0, -1), (28, -1)).wire((28, -1), (28, 1)).part(RESISTOR, "R5", 28, 1, 1)
    c.wire((28, -1), (46, -1)).wire((46, -1), (46, 2)).part(RESISTOR, "R6", 46, 2, 1)
    c.wire((38, 12), (38, 22)).wire((38, 22), (58, 22))
    return c.text("Out", 58, 22)


def acker_mossberg_loop(name, inverter=("R5", "R6")):
    """The Acker-Mossberg loop: the lossy integrator X1 (R4 from the input,
    C1 with R1 across it), the integrator X2 (R2 in) whose capacitor C2
    returns from the output of the inverter X3 (the inverter's input and
    feedback resistors named by inverter) that follows it, so X2 and X3
    together integrate without inversion; R3 closes the loop from X2 back
    to X1. With unit capacitors V1/Vin = -s·G4/(s² + s·G1 + G2·G3) and
    V2 = G2·V1/s."""
    c = first_inverting_stage(name, (RESISTOR, "R4"), (CAPACITOR, "C1"), (RESISTOR, "R1"))
    c.part(RESISTOR, "R2", 22, 11).wire((28, 11), (30, 11))
    c.part(OPAMP, "X2", 30, 12).text("VP", 33, 9).text("VM", 33, 15)
    c.wire((30, 13), (28, 13), (28, 15)).ground(28, 15)
    c.wire((28, 11), (28, 7)).part(CAPACITOR, "C2", 28, 7).wire((34, 7), (58, 7), (58, 13))
    c.wire((36, 12), (38, 12)).wire((38, 12), (40, 12))
    c.part(RESISTOR, inverter[0], 40, 12).wire((46, 12), (48, 12))
    c.part(OPAMP, "X3", 48, 13).text("VP", 51, 10).text("VM", 51, 16)
    c.wire((48, 14), (46, 14), (46, 16)).ground(46, 16)
    c.wire((46, 12), (46, 9)).part(RESISTOR, inverter[1], 46, 9).wire((52, 9), (56, 9), (56, 13))
    c.wire((54, 13), (56, 13)).wire((56, 13), (58, 13))
    c.wire((38, 12), (38, 20)).wire((38, 20), (12, 20)).part(RESISTOR, "R3", 6, 20).wire((6, 10), (6, 20))
    return c


def acker_mossberg(name, band_pass):
    """The low-pass (X2) or band-pass (X1) output of the loop."""
    c = acker_mossberg_loop(name)
    # The output runs below the loop, clear of every pin.
    start = (20, 11) if band_pass else (38, 20)
    c.wire(start, (start[0], 22)).wire((start[0], 22), (60, 22))
    return c.text("Out", 60, 22)


def inverting_summer(c, inputs, feedback):
    """The summer X4 below the loop: the input (R from the input line at
    y = 30) and the band-pass output of X1 (R from y = 24) into its
    inverting input, feedback back from its output."""
    c.wire((0, 10), (0, 30)).wire((0, 30), (60, 30)).part(RESISTOR, inputs[0], 60, 30).wire((66, 30), (66, 26))
    c.wire((20, 11), (20, 24)).wire((20, 24), (60, 24)).part(RESISTOR, inputs[1], 60, 24)
    c.wire((66, 24), (66, 26)).wire((66, 26), (68, 26)).wire((68, 26), (70, 26))
    c.part(OPAMP, "X4", 70, 27).text("VP", 73, 24).text("VM", 73, 30)
    c.wire((70, 28), (68, 28), (68, 30)).ground(68, 30)
    c.wire((68, 26), (68, 21)).part(RESISTOR, feedback, 68, 21).wire((74, 21), (78, 21), (78, 27))
    c.wire((76, 27), (78, 27)).wire((78, 27), (80, 27))
    return c.text("Out", 80, 27)


def acker_mossberg_notch(name):
    """Vin + V1 has its zeros at the poles' frequency; R5 adds the low-pass
    output, from X2 through R12 or inverted from X3 through R11 (the other
    one is left out), to move them to the notch frequency. The summer X4
    adds the three: R7 from the input, R8 from X1, R6 back; R9 and R10 make
    the loop's inverter. The design's R6 gives each section the gain g at
    zero frequency and g·ω0² far above the notch (ω0 its normalised pole
    frequency, the notch at 1); the two sections of a pair lie
    symmetrically about the notch, so the cascade has the designed gain on
    both sides."""
    c = acker_mossberg_loop(name, ("R9", "R10"))
    c.wire((58, 13), (60, 13)).part(RESISTOR, "R11", 60, 13, 1)
    c.wire((38, 20), (54, 20)).wire((54, 20), (54, 19)).part(RESISTOR, "R12", 54, 19)
    c.part(RESISTOR, "R5", 60, 19).wire((66, 19), (66, 24))
    return inverting_summer(c, ("R7", "R8"), "R6")


def acker_mossberg_all_pass(name):
    """Vin + 2·V1 with R6 half of R8: the summer X4 (R8 from the input, R6
    from X1, R9 back) makes the all-pass; R5 and R7 make the inverter."""
    return inverting_summer(acker_mossberg_loop(name, ("R5", "R7")), ("R8", "R6"), "R9")


def dual_amplifier(name, all_pass):
    """The dual-amplifier band-pass: R1 (with R6 to ground, an input
    divider) into node A, which has C1 to ground and the simulated inductor
    C2·R2·R3 of the impedance converter X1, X2 (R2 from A to X1's output,
    C2 on to the inverting inputs, R3 on to X2's output, R5 to X2's
    non-inverting input and R4 to ground). X2's output is twice node A.
    All-pass: the difference amplifier X3 (R6 in, R7 back, R8 and R9 the
    divider of the input) takes the input less X2's output."""
    c = Cell(name).text("In", 0, 10)
    c.part(RESISTOR, "R1", 0, 10)
    if not all_pass:
        c.part(RESISTOR, "R6", 6, 10, 1).ground(6, 16)
    c.wire((6, 10), (8, 10)).part(CAPACITOR, "C1", 8, 10, 1).ground(8, 16)
    c.wire((8, 10), (10, 10)).wire((10, 10), (12, 10))
    c.part(OPAMP, "X1", 12, 11, 4).text("VM", 15, 8).text("VP", 15, 14)
    c.wire((10, 10), (10, 6)).part(RESISTOR, "R2", 10, 6).wire((16, 6), (20, 6), (20, 11))
    c.wire((18, 11), (20, 11)).part(CAPACITOR, "C2", 20, 11)
    c.wire((26, 11), (26, 16), (12, 16), (12, 12))
    c.wire((26, 11), (28, 11)).wire((28, 11), (30, 11))
    c.part(OPAMP, "X2", 30, 12).text("VP", 33, 9).text("VM", 33, 15)
    c.wire((28, 11), (28, 7)).part(RESISTOR, "R3", 28, 7).wire((34, 7), (38, 7), (38, 12))
    c.wire((36, 12), (38, 12)).wire((38, 12), (38, 18)).part(RESISTOR, "R5", 32, 18)
    c.wire((30, 13), (30, 18)).wire((30, 18), (32, 18)).part(RESISTOR, "R4", 30, 18, 1).ground(30, 24)
    c.wire((38, 12), (40, 12))
    if not all_pass:
        return c.text("Out", 40, 12)
    c.part(RESISTOR, "R6", 40, 12).wire((46, 12), (48, 12))
    c.part(OPAMP, "X3", 48, 13).text("VP", 51, 10).text("VM", 51, 16)
    c.wire((46, 12), (46, 9)).part(RESISTOR, "R7", 46, 9).wire((52, 9), (56, 9), (56, 13))
    c.wire((54, 13), (56, 13)).wire((56, 13), (58, 13))
    c.wire((48, 14), (48, 16)).part(RESISTOR, "R9", 48, 16, 1).ground(48, 22)
    c.part(RESISTOR, "R8", 42, 16).wire((42, 16), (42, 28), (0, 28), (0, 10))
    return c.text("Out", 58, 13)


def acker_mossberg_and_dual_amplifier_cells():
    return [
        acker_mossberg("LA", False),
        acker_mossberg("PA", True),
        acker_mossberg_notch("RA"),
        acker_mossberg_all_pass("AA"),
        dual_amplifier("PD", False),
        dual_amplifier("AD", True),
    ]


PINS = {RESISTOR: [(0, 0), (6, 0)], INDUCTOR: [(0, 0), (6, 0)], CAPACITOR: [(0, 0), (6, 0)],
        GROUND: [(0, 0)], OPAMP: [(0, 1), (0, -1), (3, 3), (6, 0), (3, -3)]}


def rotate(code, x, y):
    x, y = {0: (x, y), 1: (-y, x), 2: (-x, -y), 3: (y, -x)}[code & 3]
    return (x, -y) if code & 4 else (x, y)


def nets(cell):
    """The nodes of a cell: pins and wire ends that coincide, joined by
    wires; texts name the node at their point."""
    parent = {}

    def find(p):
        parent.setdefault(p, p)
        while parent[p] != p:
            p = parent[p]
        return p

    names = {}
    for r in cell.records:
        kind, name, x, y = struct.unpack("<h6s2i", r[:16])
        name = name.rstrip(b"\0").decode()
        if kind == WIRE:
            x2, y2 = struct.unpack("<2i", r[32:40])
            parent[find((x, y))] = find((x2, y2))
        elif kind == TEXT:
            names.setdefault((x, y), []).append(name)
        else:
            rotation = struct.unpack("<h", r[32:34])[0]
            for k, (px, py) in enumerate(PINS[kind]):
                rx, ry = rotate(rotation, px, py)
                names.setdefault((x + rx, y + ry), []).append("%s.%d" % (name or "GND", k))
    groups = {}
    for point, labels in names.items():
        groups.setdefault(find(point), []).extend(labels)
    return sorted(sorted(g) for g in groups.values())


def cells():
    return [
        sallen_key("LS", False),
        sallen_key("HS", True),
        sallen_key_band_pass("PS"),
        multiple_feedback("LM", (RESISTOR, "R1"), (CAPACITOR, "C2"), (RESISTOR, "R3"), (CAPACITOR, "C1"),
                          (RESISTOR, "R2")),
        multiple_feedback("HM", (CAPACITOR, "C1"), (RESISTOR, "R1"), (CAPACITOR, "C2"), (RESISTOR, "R2"),
                          (CAPACITOR, "C3")),
        multiple_feedback("PM", (RESISTOR, "R1"), (RESISTOR, "R3"), (CAPACITOR, "C1"), (RESISTOR, "R2"),
                          (CAPACITOR, "C2")),
        inverting_stage("LODD1"),
        first_order_follower("LODD2", False, True),
        first_order_follower("HODD1", True, False),
        first_order_follower("HODD2", True, True),
        # The third forms: the low-pass amplifier with R2 back from the output
        # and R3 to ground, and the inverting high-pass.
        first_order_follower("LODD3", False, True, ("R3", "R2")),
        inverting_high_pass("HODD3"),
        inverting_stage("GADJ"),
        tow_thomas("LT", False),
        tow_thomas("PT", True),
        state_variable("LK", "low"),
        state_variable("HK", "high"),
        state_variable("PK", "band"),
        fleischer_tow("LF"),
        fleischer_tow("HF"),
        fleischer_tow("PF"),
        fleischer_tow("RF"),
        fleischer_tow("AF"),
        fleischer_tow("LFE"),
        fleischer_tow("HFE"),
        fleischer_tow("PFE"),
        fleischer_tow("RFE"),
        tow_thomas_2("LX"),
        tow_thomas_2("LXE"),
    ] + ladders() + acker_mossberg_and_dual_amplifier_cells() + notch_and_zero_cells()


# Notch, all-pass and zero cells of the Sallen-Key, multiple-feedback and
# Tow-Thomas families.


def twin_t_sallen_key(name, high_pass):
    """The Sallen-Key section with a twin-T input: node A between R1 and R2
    with C1 back from the output, node B between C3 and C4 with R3 to
    ground, both paths from the input to node N, which has C2 to ground and
    reaches the non-inverting input T through R8, R4 from T to ground. The
    amplifier 1 + R7/R6 (R6 to ground). A gain below one opens R6, shorts R7
    and takes R8/R4 as a divider. The high-pass is the same network with
    every resistor a capacitor and every capacitor a resistor, named by
    place (C1 C2 in the line, R1 back from the output, R3 C3 R4, R2 at T):
    there the divider is R8 and R9 in place of R2 and C4, C5 at N in place
    of C4."""
    rc = {"R": "C", "C": "R"}

    def p(part):
        return (KIND_OF[rc[part[0]]] if high_pass else KIND_OF[part[0]], rc[part[0]] + part[1:] if high_pass else part)

    c = Cell(name).text("In", 0, 14)
    c.part(*p("R1"), 0, 14).part(*p("R2"), 6, 14)
    c.wire((0, 14), (0, 20)).part(*p("C3"), 0, 20).part(*p("C4"), 6, 20)
    c.part(*p("R3"), 6, 20, 1).ground(6, 26)
    c.wire((12, 14), (12, 20)).wire((12, 14), (14, 14))
    if high_pass:
        c.part(CAPACITOR, "C5", 14, 14, 1).ground(14, 20)
    else:
        c.part(CAPACITOR, "C2", 14, 14, 1).ground(14, 20)
    c.wire((14, 14), (16, 14)).part(RESISTOR, "R8", 16, 14)
    x = 22  # the non-inverting input's node T
    if high_pass:
        c.part(RESISTOR, "R9", x, 14, 1).ground(x, 20).wire((x, 14), (x + 2, 14))
        c.part(RESISTOR, "R2", x + 2, 14, 1).ground(x + 2, 20).wire((x + 2, 14), (x + 4, 14))
        c.part(CAPACITOR, "C4", x + 4, 14, 1).ground(x + 4, 20)
        x += 4
    else:
        c.part(RESISTOR, "R4", x, 14, 1).ground(x, 20)
    a = x + 4  # the op-amp
    c.wire((x, 14), (a, 14)).part(OPAMP, "X1", a, 13).text("VP", a + 3, 10).text("VM", a + 3, 16)
    c.part(RESISTOR, "R6", a - 8, 7).ground(a - 8, 7)
    c.wire((a - 2, 7), (a - 2, 12)).wire((a - 2, 12), (a, 12))
    c.part(RESISTOR, "R7", a - 2, 7).wire((a + 4, 7), (a + 8, 7)).wire((a + 8, 7), (a + 8, 13))
    c.wire((a + 6, 13), (a + 8, 13)).wire((a + 8, 13), (a + 10, 13)).wire((a + 10, 13), (a + 12, 13))
    c.part(*p("C1"), 6, 8, 1).wire((6, 8), (6, 3)).wire((6, 3), (a + 10, 3)).wire((a + 10, 3), (a + 10, 13))
    return c.text("Out", a + 12, 13)


def multiple_feedback_summed(name, from_input, from_section, feedback):
    """The multiple-feedback band-pass (as PM) and an inverting summer X2 of
    the input and the section's output: the notch (the section's gain -1 at
    its centre cancels the input) and the all-pass (twice the section)."""
    c = multiple_feedback(name, (RESISTOR, "R1"), (RESISTOR, "R3"), (CAPACITOR, "C1"), (RESISTOR, "R2"),
                          (CAPACITOR, "C2"))
    del c.records[-1]  # the section's "Out" label: the summer's output is the cell's
    c.wire((26, 11), (28, 11)).part(RESISTOR, from_section, 28, 11)
    c.wire((34, 11), (36, 11)).part(OPAMP, "X2", 36, 12).text("VP", 39, 9).text("VM", 39, 15)
    c.wire((36, 13), (36, 15)).ground(36, 15)
    c.wire((0, 10), (0, 20)).wire((0, 20), (28, 20)).part(RESISTOR, from_input, 28, 20)
    c.wire((34, 20), (34, 11)).wire((34, 11), (34, 7)).part(RESISTOR, feedback, 34, 7)
    c.wire((40, 7), (44, 7)).wire((44, 7), (44, 12)).wire((42, 12), (44, 12)).wire((44, 12), (46, 12))
    return c.text("Out", 46, 12)


def tow_thomas_summed(name, notch):
    """The Tow-Thomas loop (lossy integrator X1, integrator X2 with R2 and
    C2, inverter X3 with R7 and R8) and an inverting summer X4 of the input,
    the band-pass output of X1 and, for the notch, the low-pass output
    through R5, taken from X2 (R11) or, inverted, from X3 (R12): it moves
    the notch's zero away from the poles' frequency. Notch: R9 from the
    input, R10 from X1, R6 back; all-pass: R5, R6 and R9 back."""
    c = three_amp_loop(name, (RESISTOR, "R2"), "X2", (CAPACITOR, "C2"), (RESISTOR, "R7"), "X3", (RESISTOR, "R8"))
    from_input, from_section, feedback = ("R9", "R10", "R6") if notch else ("R5", "R6", "R9")
    c.wire((0, 10), (0, -1)).wire((0, -1), (68, -1)).part(RESISTOR, from_input, 68, -1)
    c.wire((20, 11), (20, 24)).wire((20, 24), (68, 24)).part(RESISTOR, from_section, 68, 24)
    c.wire((74, -1), (74, 5)).wire((74, 5), (74, 13)).wire((74, 13), (74, 24))
    if notch:
        c.wire((56, 13), (58, 13)).part(RESISTOR, "R12", 58, 13).wire((64, 13), (68, 13))
        c.part(RESISTOR, "R5", 68, 13).wire((64, 13), (64, 16)).part(RESISTOR, "R11", 64, 16, 1)
        c.wire((38, 12), (38, 22)).wire((38, 22), (64, 22))
    c.wire((74, 13), (76, 13)).part(OPAMP, "X4", 76, 14).text("VP", 79, 11).text("VM", 79, 17)
    c.wire((76, 15), (76, 17)).ground(76, 17)
    c.part(RESISTOR, feedback, 74, 5).wire((80, 5), (84, 5)).wire((84, 5), (84, 14))
    c.wire((82, 14), (84, 14)).wire((84, 14), (86, 14))
    return c.text("Out", 86, 14)


def state_variable_notch(name):
    """The KHN notch: the differential summer X1 (HP = Vin + BP - Q·LP with
    R1 = Q·R3: R1 from the input and R1 from the band-pass output at the
    non-inverting input, R3 from there to ground; R3 from the low-pass
    output, R1 to ground and R1 back at the inverting input), the
    integrators X2 (R4, C1: band-pass) and X3 (R2, C2: low-pass), the
    inverter X4 (R7, R8) and the summer X5 of the Tow-Thomas notch: R9 from
    the input, R10 from the band-pass output, R5 from the low-pass output
    through R11 or, inverted, through R12, R6 back."""
    c = Cell(name).text("In", 0, 14)
    c.part(RESISTOR, "R1", 0, 14).wire((6, 14), (8, 14)).part(RESISTOR, "R3", 8, 14, 1).ground(8, 20)
    c.wire((8, 14), (11, 14)).part(RESISTOR, "R1", 11, 14, 1).wire((11, 14), (14, 14))
    c.part(OPAMP, "X1", 14, 13).text("VP", 17, 10).text("VM", 17, 16)
    c.wire((14, 12), (12, 12)).wire((12, 12), (12, 8)).part(RESISTOR, "R1", 6, 8).ground(6, 8)
    c.part(RESISTOR, "R1", 12, 8).wire((18, 8), (22, 8)).wire((22, 8), (22, 13))
    c.wire((12, 8), (12, 4)).part(RESISTOR, "R3", 12, 4).wire((18, 4), (58, 4))
    c.wire((20, 13), (22, 13)).wire((22, 13), (24, 13)).part(RESISTOR, "R4", 24, 13).wire((30, 13), (32, 13))
    c.part(OPAMP, "X2", 32, 14).text("VP", 35, 11).text("VM", 35, 17)
    c.wire((32, 15), (32, 17)).ground(32, 17)
    c.wire((30, 13), (30, 9)).part(CAPACITOR, "C1", 30, 9).wire((36, 9), (40, 9)).wire((40, 9), (40, 14))
    c.wire((38, 14), (40, 14)).wire((40, 14), (42, 14)).part(RESISTOR, "R2", 42, 14).wire((48, 14), (50, 14))
    c.part(OPAMP, "X3", 50, 15).text("VP", 53, 12).text("VM", 53, 18)
    c.wire((50, 16), (50, 18)).ground(50, 18)
    c.wire((48, 14), (48, 10)).part(CAPACITOR, "C2", 48, 10).wire((54, 10), (58, 10)).wire((58, 10), (58, 15))
    c.wire((58, 10), (58, 4))
    c.wire((56, 15), (58, 15)).wire((58, 15), (60, 15)).part(RESISTOR, "R7", 60, 15).wire((66, 15), (68, 15))
    c.part(OPAMP, "X4", 68, 16).text("VP", 71, 13).text("VM", 71, 19)
    c.wire((68, 17), (68, 19)).ground(68, 19)
    c.wire((66, 15), (66, 11)).part(RESISTOR, "R8", 66, 11).wire((72, 11), (76, 11)).wire((76, 11), (76, 16))
    c.wire((74, 16), (76, 16))
    # The band-pass output back to the summer and on to the notch summer.
    c.wire((11, 20), (11, 24)).wire((40, 14), (40, 24)).wire((40, 24), (11, 24)).wire((40, 24), (84, 24))
    c.part(RESISTOR, "R10", 84, 24)
    c.wire((0, 14), (0, 0)).wire((0, 0), (84, 0)).part(RESISTOR, "R9", 84, 0)
    c.wire((76, 16), (78, 16)).part(RESISTOR, "R12", 78, 16).part(RESISTOR, "R5", 84, 16)
    c.part(RESISTOR, "R11", 84, 16, 1).wire((58, 15), (58, 22)).wire((58, 22), (84, 22))
    c.wire((90, 0), (90, 6)).wire((90, 6), (90, 16)).wire((90, 16), (90, 24)).wire((90, 16), (92, 16))
    c.part(OPAMP, "X5", 92, 17).text("VP", 95, 14).text("VM", 95, 20)
    c.wire((92, 18), (92, 20)).ground(92, 20)
    c.part(RESISTOR, "R6", 90, 6).wire((96, 6), (100, 6)).wire((100, 6), (100, 17))
    c.wire((98, 17), (100, 17)).wire((100, 17), (102, 17))
    return c.text("Out", 102, 17)


def notch_and_zero_cells():
    return [
        twin_t_sallen_key("RS", False),
        twin_t_sallen_key("LSE", False),
        twin_t_sallen_key("HSE", True),
        twin_t_sallen_key("PSE", False),
        twin_t_sallen_key("RSE", False),
        multiple_feedback_summed("RME", "R4", "R6", "R5"),
        multiple_feedback_summed("AM", "R4", "R5", "R6"),
        tow_thomas_summed("RT", True),
        tow_thomas_summed("AT", False),
        state_variable_notch("RK"),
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
    if sys.argv[1] == "--nets":
        for cell in cells():
            if cell.name in sys.argv[2:]:
                for net in nets(cell):
                    print(cell.name, " ".join(net))
        sys.exit(0)
    with open(sys.argv[1], "wb") as out:
        out.write(library(cells()))

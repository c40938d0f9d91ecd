#!/usr/bin/env python3
"""Makes the example schematics (examples/*_schematic.cir).

Each circuit is sketched here as a short circuit file: parts of the
standard libraries placed on the grid, wires between their pins, node
names, the text page with the models, the analysis limits and the plot
rows. The program's own writer then makes the file from the sketch:
cirsave reads it as the program opens a circuit and saves it again, so
what lies in examples/ is exactly what the program writes.

    python3 examples/make_schematics.py build/app/cirsave

Positions are grid steps (8 drawing units each). A part turned once
(Rot=1) stands upright with its first pin on top; two-pin parts span six
steps. Wires join pins and each other at their ends only.
"""
import os
import subprocess
import sys
import tempfile

HEAD = "[Main]\nFileType=CIR\nVersion=11.01\n\n"

# The page of the drawing and the text page of the models.
PAGES = """[Section]
Index=0
Name="Main"
Type=Main
Enable=True

[Page]
Index=0
Section=0
Print=True
Enable=True
Name="Main"
Scale 0=1
WinBackGround Color=#FFFFFF
Select Color=#FF0000
Anchor Color=#800000
Select Box Color=#000080
Grid Text Color=Height=10,FStyle=0,Color=#000080,Name=Arial
Component Color=#800000
Attribute Text=Height=10,FStyle=0,Color=#000000,Name=Arial
Wire Color=#008000
Bus Color=#008000
Pin Connection=Height=7,FStyle=0,Color=#800000,Name=Arial
Node Number=Height=8,FStyle=0,Color=#FF00FF,Name=Arial
Node Voltage Color=Height=8,FStyle=0,Color=#000000,Name=Arial
Grid Color=#C0C0C0
Graph Paper=#E0E0E0

[Page]
Index=1
Section=0
Type=Text
Print=False
Enable=True
Name="Text"
Font=Height=10,FStyle=0,Color=#000000,Name=Courier New
Comment Color=#008000
WinBackGround Color=#FFFFFF
KeyWord Color=#0000FF

"""

# Every analysis writes its operating point, limits and printed values.
NUMERIC_OUTPUT = ("OperPoint=True\nNum Out Write=True\nNum Out Write Main Header=True\n"
                  "Num Out Write Limits=True\nNum Out Write Branch Header=True\n"
                  "Num Out Write Operating Point=True\nNum Out Write Values=True\n"
                  "Num Out Write Waveform Header=True\n")


def part(name, x, y, rot=0, attributes=(), text_at=None):
    """A part with its attributes shown (their values) beside it."""
    s = f"[Comp]\nName={name}\nGrid={x},{y}\n"
    if rot:
        s += f"Rot={rot}\n"
    if name in ("NPN", "NMOS", "PMOS"):
        dx, dy = 28, -12
    elif rot == 1:
        dx, dy = 10, 10
    else:
        dx, dy = 4, -26
    if text_at:
        dx, dy = text_at
    for key, value, *at in attributes:
        # An attribute may name its own place; the next one goes below it.
        if at:
            dx, dy = at[0]
        s += f"[Attr]\nON={dx},{dy},{key}\nV={value}\nStyle=8192\n"
        dy += 12
    return s + "\n"


def ground(p):
    return part("Ground", *p)


def wires(*points):
    """Wires from point to point."""
    return "".join(f"[Wire]\nPxs={a[0] * 8},{a[1] * 8},{b[0] * 8},{b[1] * 8}\n\n"
                   for a, b in zip(points, points[1:]))


def names(**at):
    return "".join(f'[Grid Text]\nText="{n}"\nPx={p[0] * 8},{p[1] * 8}\n\n' for n, p in at.items())


def transient(trange, tstep, points):
    return (f"[Transient]\n{NUMERIC_OUTPUT}\n[Limits]\nAnalysis=Transient\nTRange={trange}\n"
            f"TStep={tstep}\nNPts={points}\nTemp=27\nRetraceRuns=1\n\n")


def ac(frange, points):
    return (f"[AC]\n{NUMERIC_OUTPUT}\n[Limits]\nAnalysis=AC\nFRange={frange}\nNPts={points}\n"
            "Temp=27\nMaxChng=5\nNInput=NONE\nNOutput=2\nSweep type=Log\n\n")


def row(analysis, plot, x, y, xrange, yrange, alias):
    """A plot row whose values go to the numeric output with ten digits.

    Each row of an analysis has its own curve id, the one a run gives a row
    without one: a file saved again after a run stays as it was."""
    options = "OUTPUT,LINEARX,LINEARY" if analysis == "Transient" else "OUTPUT,LINEARY"
    return (f"[WaveForm]\nAnalysis={analysis}\nPlt={plot}\nXExp={x}\nYExp={y}\nXRng={xrange}\n"
            f"YRng={yrange}\nAliasID={alias}\nOptions={options}\nNOFmtX=10E\nNOFmtY=10E\n\n")


def models(*lines):
    return "[Text Area]\nSection=0\nPage=1\n" + "".join(f'Text="{line}"\n' for line in lines) + "\n"


def rc_lowpass():
    s = HEAD
    # The source's long value text stands under the grounds, clear of C1's labels.
    s += part("VSpice", 10, 16, 1, [("PART", "V1"), ("VALUE", "PULSE(1 2 0.1m 1u 1u 10m 20m)", (-24, 84))])
    s += part("Resistor", 10, 10, 0, [("PART", "R1"), ("RESISTANCE", "1k")])
    s += part("Capacitor", 24, 16, 1, [("PART", "C1"), ("CAPACITANCE", "1u")])
    s += part("Resistor", 32, 16, 1, [("PART", "RL"), ("RESISTANCE", "3k")])
    s += ground((10, 22)) + ground((24, 22)) + ground((32, 22))
    s += wires((10, 16), (10, 10)) + wires((16, 10), (24, 10), (32, 10))
    s += wires((24, 10), (24, 16)) + wires((32, 10), (32, 16))
    s += names(IN=(10, 10), OUT=(24, 10))
    s += PAGES + transient("5m", "0", 251)
    s += row("Transient", 1, "T", "V(OUT)", "5m,0", "2.5,0.5", 1) + row("Transient", 1, "T", "V(IN)", "5m,0", "2.5,0.5", 2)
    return s


def bjt_amplifier():
    s = HEAD
    s += part("Battery", 4, 8, 1, [("PART", "VSUP"), ("VALUE", "12")]) + ground((4, 14))
    s += wires((4, 8), (4, 4), (16, 4), (23, 4))
    s += part("Resistor", 16, 4, 1, [("PART", "R1"), ("RESISTANCE", "47k")])
    s += part("Resistor", 23, 4, 1, [("PART", "RC"), ("RESISTANCE", "4.7k")])
    s += part("NPN", 20, 13, 0, [("PART", "Q1"), ("MODEL", "QNPN")])
    s += wires((16, 10), (16, 13), (20, 13))
    s += part("Resistor", 16, 13, 1, [("PART", "R2"), ("RESISTANCE", "10k")]) + ground((16, 19))
    s += part("Capacitor", 8, 13, 0, [("PART", "CIN"), ("CAPACITANCE", "10u")])
    s += wires((14, 13), (16, 13))
    s += part("VSpice", 8, 13, 1, [("PART", "VIN"), ("VALUE", "DC 0 AC 1 SIN(0 10m 1k)")], text_at=(-40, 60))
    s += ground((8, 19))
    s += part("Resistor", 23, 16, 1, [("PART", "RE"), ("RESISTANCE", "1k")]) + ground((23, 22))
    s += part("Capacitor", 28, 16, 1, [("PART", "CE"), ("CAPACITANCE", "100u")]) + ground((28, 22))
    s += wires((23, 16), (28, 16)) + wires((23, 10), (30, 10))
    s += part("Capacitor", 30, 10, 0, [("PART", "COUT"), ("CAPACITANCE", "10u")])
    s += part("Resistor", 36, 10, 1, [("PART", "RL"), ("RESISTANCE", "47k")]) + ground((36, 16))
    s += names(VCC=(4, 4), IN=(8, 13), B=(16, 13), C=(23, 10), E=(23, 16), OUT=(36, 10))
    s += PAGES + transient("3m", "10u", 301)
    s += row("Transient", 1, "T", "V(OUT)", "3m,0", "1,-1", 1) + row("Transient", 2, "T", "V(C)", "3m,0", "10,0", 2)
    s += ac("100MEG,10", 71)
    s += row("AC", 1, "F", "DB(V(OUT))", "100MEG,10", "50,-50", 1) + row("AC", 2, "F", "PH(V(OUT))", "100MEG,10", "200,-200", 2)
    s += models(".MODEL QNPN NPN(IS=1e-14 BF=200 BR=3 VAF=100 IKF=0.3 RB=10 RC=1 RE=0.5 CJE=20p CJC=8p TF=0.4n "
                "TR=50n)")
    return s


def cmos_inverter():
    s = HEAD
    s += part("Battery", 4, 6, 1, [("PART", "VSUP"), ("VALUE", "5")]) + ground((4, 12))
    s += wires((4, 6), (4, 2), (19, 2), (22, 2))
    # The PMOS mirrored (Rot=4): its source up at the supply, its drain down.
    s += part("PMOS", 16, 8, 4, [("PART", "MP"), ("MODEL", "PCH"), ("VALUE", "L=2u W=20u AD=40p AS=40p PD=24u PS=24u")])
    s += part("NMOS", 16, 14, 0, [("PART", "MN"), ("MODEL", "NCH"), ("VALUE", "L=2u W=10u AD=20p AS=20p PD=14u PS=14u")])
    s += wires((19, 5), (19, 2)) + wires((20, 8), (22, 8), (22, 2))
    s += wires((20, 14), (20, 17), (19, 17)) + ground((19, 17))
    s += wires((16, 8), (12, 8), (12, 11), (12, 14), (16, 14)) + wires((12, 11), (6, 11))
    s += part("VSpice", 6, 11, 1, [("PART", "VIN"), ("VALUE", "DC 0 PULSE(0 5 2n 1n 1n 20n 40n)")]) + ground((6, 17))
    s += wires((19, 11), (26, 11))
    s += part("Capacitor", 26, 11, 1, [("PART", "CL"), ("CAPACITANCE", "0.1p")]) + ground((26, 17))
    s += names(VDD=(4, 2), IN=(12, 11), OUT=(26, 11))
    s += PAGES + transient("60n", "0.01n", 601)
    s += row("Transient", 1, "T", "V(IN)", "60n,0", "6,-1", 1) + row("Transient", 1, "T", "V(OUT)", "60n,0", "6,-1", 2)
    s += models(".MODEL NCH NMOS(LEVEL=1 VTO=0.8 KP=60u GAMMA=0.5 PHI=0.7 LAMBDA=0.02 TOX=20n CGSO=0.3n CGDO=0.3n "
                "CJ=0.3m MJ=0.5 CJSW=0.3n MJSW=0.33 PB=0.8)",
                ".MODEL PCH PMOS(LEVEL=1 VTO=-0.9 KP=25u GAMMA=0.6 PHI=0.7 LAMBDA=0.03 TOX=20n CGSO=0.3n CGDO=0.3n "
                "CJ=0.5m MJ=0.5 CJSW=0.35n MJSW=0.33 PB=0.8)")
    return s


def diode_rectifier():
    s = HEAD
    s += part("VSpice", 8, 10, 1, [("PART", "V1"), ("VALUE", "SIN(0 10 1k)")]) + ground((8, 16))
    s += wires((8, 10), (8, 6), (12, 6))
    s += part("Diode", 12, 6, 0, [("PART", "D1"), ("MODEL", "DRECT")])
    s += wires((18, 6), (24, 6), (32, 6))
    s += part("Capacitor", 24, 6, 1, [("PART", "C1"), ("CAPACITANCE", "10u")]) + ground((24, 12))
    s += part("Resistor", 32, 6, 1, [("PART", "RL"), ("RESISTANCE", "1k")]) + ground((32, 12))
    s += names(IN=(8, 6), OUT=(24, 6))
    s += PAGES + transient("5m", "10u", 501)
    s += row("Transient", 1, "T", "V(IN)", "5m,0", "10,-10", 1) + row("Transient", 1, "T", "V(OUT)", "5m,0", "10,-10", 2)
    s += models(".MODEL DRECT D(IS=2.5n N=1.75 RS=0.04 CJO=50p VJ=0.7 M=0.4 TT=5n BV=100 IBV=10u)")
    return s


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_schematics.py <cirsave>")
    cirsave = os.path.abspath(sys.argv[1])
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as folder:
        for name, sketch in [("rc_lowpass", rc_lowpass), ("bjt_amplifier", bjt_amplifier),
                             ("cmos_inverter", cmos_inverter), ("diode_rectifier", diode_rectifier)]:
            draft = os.path.join(folder, name + ".cir")
            with open(draft, "w", newline="") as out:
                out.write(sketch().replace("\n", "\r\n"))
            target = os.path.join(here, name + "_schematic.cir")
            subprocess.run([cirsave, draft, target], check=True, env=dict(os.environ, HOME=folder))
            backup = os.path.join(here, name + "_schematic.bak_cir")
            if os.path.exists(backup):
                os.remove(backup)


if __name__ == "__main__":
    main()

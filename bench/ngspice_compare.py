#!/usr/bin/env python3
"""Wall time and peak memory of whole-deck runs, ours against ngspice.

The decks are generated here so that their size can be changed from the
command line; each is run once by `orvx @commands.txt` (the batch runner) and
once by `ngspice -b`, each timed alone by /usr/bin/time. The ratios printed are
ours divided by ngspice's: below 1 we are faster or smaller. With --repeat N
the two programs run N times more each, alternating, every run in a folder
holding only the decks, and the best wall time of each is given (timed here to
the microsecond; the time utility's 10 ms steps are too coarse for short decks).

    python3 bench/ngspice_compare.py --orvx build/app/orvx [--only mesh,ring] [--repeat 20]

Nothing here is a test: speed is never asserted.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def with_control(deck, analysis):
    """The deck for ngspice: its analysis and print lines replaced by a control
    block, so that ngspice computes without writing every point."""
    body = [l for l in deck.splitlines()
            if not l.upper().startswith((".TRAN", ".AC", ".PRINT", ".END"))]
    return "\n".join(body + [".control", analysis, "quit 0", ".endc", ".END"]) + "\n"


def finish(lines, switch, analysis, printed):
    """Our deck from its lines, its analysis (as ngspice's control block
    writes it) and the printed quantity; the batch switch; ngspice's copy."""
    kind = analysis.split()[0].upper()
    deck = "\n".join(lines + [f".{analysis.upper()}", f".PRINT {kind} {printed}"]) + "\n.END\n"
    return deck, switch, with_control(deck, analysis)


def rc_mesh(n=50):
    """An n x n RC mesh driven at one corner by a pulse: a transient run."""
    lines = [f"{n}x{n} RC mesh, pulse at one corner"]
    lines.append("V1 IN 0 PULSE(0 1 1n 1n 1n 50n 100n)")
    lines.append("RS IN N0_0 100")
    for i in range(n):
        for j in range(n):
            node = f"N{i}_{j}"
            lines.append(f"C{i}_{j} {node} 0 1p")
            if i + 1 < n:
                lines.append(f"RV{i}_{j} {node} N{i + 1}_{j} 1k")
            if j + 1 < n:
                lines.append(f"RH{i}_{j} {node} N{i}_{j + 1} 1k")
    return finish(lines, "/T", "tran 0.5n 200n", f"V(N{n - 1}_{n - 1})")


def ring_oscillator(stages=101):
    """A ring of CMOS inverters at MOS level 1, started by a kick on one node."""
    lines = [f"{stages}-stage CMOS ring oscillator, MOS level 1"]
    # The supply ramps up from 0 V: the operating point of a symmetric odd ring
    # at full supply is a hard problem for either simulator, and not the one timed.
    lines.append("VDD VDD 0 PULSE(0 3.3 0 1N 1N 1 2)")
    lines.append(".MODEL NM NMOS (LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 LAMBDA=0.04 PHI=0.7"
                 " CGSO=0.3N CGDO=0.3N CJ=0.5M)")
    lines.append(".MODEL PM PMOS (LEVEL=1 VTO=-0.7 KP=50U GAMMA=0.5 LAMBDA=0.05 PHI=0.7"
                 " CGSO=0.3N CGDO=0.3N CJ=0.5M)")
    for k in range(stages):
        a = f"S{k}"
        b = f"S{(k + 1) % stages}"
        lines.append(f"MN{k} {b} {a} 0 0 NM L=1U W=2U AD=4P AS=4P")
        lines.append(f"MP{k} {b} {a} VDD VDD PM L=1U W=4U AD=8P AS=8P")
    # A short current pulse into one node breaks the symmetric start.
    lines.append("IKICK 0 S0 PULSE(0 100U 0 0.1N 0.1N 1N 1)")
    return finish(lines, "/T", "tran 0.1n 100n", "V(S0)")


def rc_ladder_ac(sections=2000):
    """A long RC ladder swept in AC over nine decades."""
    lines = [f"{sections}-section RC ladder, AC sweep"]
    lines.append("V1 N0 0 DC 0 AC 1")
    for k in range(sections):
        lines.append(f"R{k} N{k} N{k + 1} 10")
        lines.append(f"C{k} N{k + 1} 0 1p")
    return finish(lines, "/A", "ac dec 20 1k 1G", f"VM(N{sections})")


def bjt_amp_step(cases=32):
    """A common-emitter amplifier run once per value of its emitter resistor."""
    body = [
        "VCC VCC 0 12",
        "VIN IN 0 SIN(0 10M 1K) AC 1",
        "CIN IN B 10U",
        "R1 VCC B 47K",
        "R2 B 0 10K",
        "RC VCC C 3.3K",
        "RE E 0 {RE}",
        "CE E 0 100U",
        "Q1 C B E QN",
        ".MODEL QN NPN (IS=1E-14 BF=150 VAF=80 CJE=8P CJC=3P TF=0.4N RB=50)",
    ]
    values = [500 + 50 * k for k in range(cases)]
    ours = ["Common-emitter amplifier stepped over its emitter resistor",
            ".PARAM RE=500"] + body + [
        f".STEP PARAM RE LIST {' '.join(str(v) for v in values)}",
        ".TRAN 10U 5M",
        ".PRINT TRAN V(C)",
        ".END"]
    # ngspice has no stepping statement: a control loop alters the resistor.
    theirs = ["Common-emitter amplifier stepped over its emitter resistor",
              ".PARAM RE=500"] + body + [".control"]
    for v in values:
        theirs += [f"alter RE {v}", "tran 10U 5M"]
    theirs += ["quit 0", ".endc", ".END"]
    return "\n".join(ours) + "\n", "/T", "\n".join(theirs) + "\n"


DECKS = {
    "mesh": rc_mesh,
    "ring": ring_oscillator,
    "ladder": rc_ladder_ac,
    "step": bjt_amp_step,
}


def fresh(folder, keep):
    """Removes what an earlier run left in the folder (indexes, outputs,
    reports), so every timed run starts as the first one did."""
    for name in os.listdir(folder):
        if name not in keep:
            path = os.path.join(folder, name)
            if os.path.isdir(path):
                shutil.rmtree(path)
            else:
                os.remove(path)


def best_time(cmd, cwd, repeat, keep):
    """The shortest wall time of `repeat` runs, each from a fresh folder, timed
    here (the time utility rounds to 10 ms, too coarse for short decks)."""
    best = float("inf")
    for _ in range(repeat):
        fresh(cwd, keep)
        start = time.perf_counter()
        subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - start)
    return best


def timed(cmd, cwd):
    """Runs cmd under /usr/bin/time; returns (seconds, peak kB, exit code)."""
    fmt = "ORVXTIME %e %M"
    proc = subprocess.run(["/usr/bin/time", "-f", fmt] + cmd, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in proc.stderr.splitlines():
        if line.startswith("ORVXTIME "):
            _, sec, kb = line.split()
            return float(sec), int(kb), proc.returncode
    return float("nan"), 0, proc.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvx", default="build/app/orvx")
    ap.add_argument("--ngspice", default=shutil.which("ngspice") or "ngspice")
    ap.add_argument("--only", default="", help="comma-separated deck names")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    ap.add_argument("--repeat", type=int, default=1,
                    help="time each program this many times (alternating) and give the best")
    args = ap.parse_args()
    orvx = os.path.abspath(args.orvx)
    names = [n for n in args.only.split(",") if n] or list(DECKS)
    work = tempfile.mkdtemp(prefix="orvx-bench-")
    print(f"{'deck':8} {'ours s':>8} {'ngspice s':>10} {'ratio':>6}"
          f" {'ours MB':>8} {'ngspice MB':>10} {'ratio':>6}  notes")
    for name in names:
        deck, switch, theirs = DECKS[name]()
        folder = os.path.join(work, name)
        os.makedirs(folder)
        with open(os.path.join(folder, f"{name}.cir"), "w") as f:
            f.write(deck)
        with open(os.path.join(folder, "commands.txt"), "w") as f:
            f.write(f"{name}.cir {switch}\n")
        with open(os.path.join(folder, f"{name}_ng.cir"), "w") as f:
            f.write(theirs)
        inputs = {f"{name}.cir", "commands.txt", f"{name}_ng.cir"}
        ours = [orvx, "@commands.txt"]
        theirs_cmd = [args.ngspice, "-b", f"{name}_ng.cir"]
        ot, om, orc = timed(ours, folder)
        fresh(folder, inputs)
        nt, nm, nrc = timed(theirs_cmd, folder)
        if args.repeat > 1:
            ot = nt = float("inf")
            for _ in range(args.repeat):
                ot = min(ot, best_time(ours, folder, 1, inputs))
                nt = min(nt, best_time(theirs_cmd, folder, 1, inputs))
        notes = []
        if orc != 0:
            notes.append(f"orvx exit {orc}")
        if nrc != 0:
            notes.append(f"ngspice exit {nrc}")
        print(f"{name:8} {ot:8.3f} {nt:10.3f} {ot / nt if nt else float('nan'):6.2f}"
              f" {om / 1024:8.1f} {nm / 1024:10.1f} {om / nm if nm else float('nan'):6.2f}"
              f"  {' '.join(notes)}")
    if args.keep:
        print(f"work folder: {work}")
    else:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())

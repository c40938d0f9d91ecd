#!/usr/bin/env python3
"""Wall time of whole-text runs whose subcircuit calls double at every level.

Level k is a subcircuit that calls two copies of level k-1 in series; level 0
is one resistor. The top level calls level n once, so a deck of n levels
expands 2^(n+1) - 1 calls and holds 2^n resistors. Each deck is run once by
`orvx @commands.txt` (a two-point transient) and timed by /usr/bin/time; the
time per expanded call shows whether expansion stays near-linear in the
number of calls. The current through V1 is checked against the hand value
1/2^n + 1/1000 A, so a faster run that changed the circuit is caught.

    python3 bench/subckt_tree.py --orvx build/app/orvx [--levels 10,12,14,16]

Nothing here is a test: speed is never asserted.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def deck(levels):
    lines = [f"Binary subcircuit tree, {levels} levels",
             "V1 IN 0 DC 1",
             f"XTOP IN 0 L{levels}",
             "RL IN 0 1k",
             ".SUBCKT L0 A B", "R1 A B 1", ".ENDS"]
    for k in range(1, levels + 1):
        lines += [f".SUBCKT L{k} A B", f"X1 A M L{k - 1}", f"X2 M B L{k - 1}", ".ENDS"]
    lines += [".TRAN 1n 2n", ".PRINT TRAN I(V1)", ".END"]
    return "\n".join(lines) + "\n"


def timed(cmd, cwd):
    """Runs cmd under /usr/bin/time; returns (seconds, peak kB, exit code)."""
    proc = subprocess.run(["/usr/bin/time", "-f", "ORVXTIME %e %M"] + cmd, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in proc.stderr.splitlines():
        if line.startswith("ORVXTIME "):
            _, sec, kb = line.split()
            return float(sec), int(kb), proc.returncode
    return float("nan"), 0, proc.returncode


def printed_current(path):
    """The first I(V1) value of the output's "Waveform Values" table."""
    try:
        with open(path, errors="replace") as f:
            rows = f.read().split("Waveform Values", 1)[1].splitlines()
    except (OSError, IndexError):
        return None
    for row in rows:
        fields = row.split()
        if len(fields) == 2:
            try:
                return float(fields[1])
            except ValueError:
                continue
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvx", default="build/app/orvx")
    ap.add_argument("--levels", default="10,12,14,16", help="comma-separated depths")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()
    orvx = os.path.abspath(args.orvx)
    work = tempfile.mkdtemp(prefix="orvx-subckt-")
    print(f"{'levels':>6} {'calls':>8} {'seconds':>8} {'us/call':>8} {'MB':>7}  check")
    for levels in [int(n) for n in args.levels.split(",") if n]:
        name = f"tree{levels}"
        with open(os.path.join(work, f"{name}.cir"), "w") as f:
            f.write(deck(levels))
        with open(os.path.join(work, "commands.txt"), "w") as f:
            f.write(f"{name}.cir /T\n")
        seconds, kb, rc = timed([orvx, "@commands.txt"], work)
        calls = 2 ** (levels + 1) - 1
        current = printed_current(os.path.join(work, f"{name}.TNO"))
        expected = -(1.0 / 2 ** levels + 1.0 / 1000)
        if rc != 0:
            check = f"exit {rc}"
        elif current is None:
            check = "no output"
        else:
            check = "ok" if abs(current - expected) <= 1e-4 * abs(expected) else f"I(V1) {current:g}"
        print(f"{levels:6} {calls:8} {seconds:8.2f} {1e6 * seconds / calls:8.1f} {kb / 1024:7.1f}  {check}")
    if args.keep:
        print(f"work folder: {work}")
    else:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())

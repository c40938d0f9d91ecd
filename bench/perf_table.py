#!/usr/bin/python3
"""The performance table: our wall time and peak memory against ngspice's on
a fixed set of decks, and the thread scaling of the two many-case runs.

The decks (generated here; sizes are fixed so that figures compare over time):

    ring101    a ring of 101 CMOS inverters at MOS level 1, 200 ns
    bsim4_50   a chain of 50 BSIM4 inverters, maximum step 10 ps (both
    bsim4_200  programs then take the same points), and one of 200
    ladder2k   an RC ladder of 2,000 sections swept in AC to 1 GHz
    ladder20k  the same with 20,000 sections, to 30 MHz (above it the far end
               underflows, which our floating-point guard stops on by design)
    ttl        a 4-bit ripple adder of TTL NAND gates
    ttl_step   the adder with its maximum step given as the print step (0.1 ns)
               for both programs: without it the two bound the step differently
    res1m      a ladder of 1,000,000 resistors, one operating point (a
               one-point DC sweep in both programs)
    mc64       a Monte Carlo run of 64 even cases (an amplifier whose resistors
               and transistor vary), on --threads run threads; ngspice runs
               the nominal deck 64 times, one `ngspice -b` after another
    step32     the ring stepped over its n-channel width in 32 cases of
               uneven length, on --threads run threads; ngspice one deck per
               width, one `ngspice -b` after another

ngspice runs each deck as a user runs it, `ngspice -b deck.cir`, printing
with the same .PRINT lines as ours (no control block, which would keep every
node's vector in memory); where it has no statement for the cases it runs one
deck per case, their times added and the largest peak memory taken.

Every round runs every deck once by each program in turn (ours first), each
run timed alone (wall clock here, peak memory by /usr/bin/time), so that a
busy spell on the shared machine falls on both sides. The single-case decks
run pinned to one CPU (--cpu, by default the last one this script may use),
ngspice there on one OpenMP thread: it loads devices on two threads by
default, and two threads on one CPU would only contend. --no-pin runs them as
they come. The many-case decks always run unpinned; the medians over --repeat rounds are printed with their
ratios (ours over ngspice's: below 1 we are faster or smaller). mc64 and
step32 also run ours on one thread in every round, for the speed-up, and
step32 on two, for what a context's own circuit adds to the memory. The load
average is printed before and after: the figures mean little without it.

    /usr/bin/python3 bench/perf_table.py --orvx build/app/orvx [--only ring101,ttl] [--repeat 5]

Nothing here is a test: speed is never asserted.
"""

import argparse
import os
import shutil
import sys
import tempfile

from ngspice_compare import (accuracy, finish, fresh, median, ngspice_table, our_table, rc_ladder_ac,
                             ring_lines, ring_oscillator, run_ngspice, timed, ttl_adder, ttl_adder_step,
                             write_decks)
from stepping_cases import AMPLIFIER, thread_settings

BSIM4_MODELS = [
    ".MODEL NM NMOS LEVEL=14 VERSION=4.7",
    ".MODEL PM PMOS LEVEL=14 VERSION=4.7",
]


def bsim4_chain(stages):
    """A chain of BSIM4 inverters (the model's default cards) driven by a
    pulse, run to 20 ns with a maximum step of 10 ps: compared by the times of
    the last stage's edges."""
    lines = [f"Chain of {stages} BSIM4 inverters"]
    lines.append("VSUP VDD 0 1.8")
    lines.append("VIN S0 0 PULSE(0 1.8 0.2N 50P 50P 0.95N 2N)")
    lines += BSIM4_MODELS
    for k in range(stages):
        a, b = f"S{k}", f"S{k + 1}"
        lines.append(f"MN{k} {b} {a} 0 0 NM L=0.18U W=1U")
        lines.append(f"MP{k} {b} {a} VDD VDD PM L=0.18U W=2U")
        lines.append(f"C{k} {b} 0 5F")
    return finish(lines, "/T", "tran 10p 20n 0 10p", f"V(S{stages})", "edges")


def resistor_ladder_op(parts):
    """A ladder of one-ohm resistors driven by a source: one operating point,
    written as a one-point DC sweep so that both programs solve it once."""
    lines = [f"Ladder of {parts} resistors, operating point", "V1 1 0 DC 1"]
    lines += [f"R{i} {i} {i + 1} 1" for i in range(1, parts)]
    lines.append(f"R0 {parts} 0 1")
    return finish(lines, "/D", "dc V1 1 1 1", f"V({parts})", "none")


MC_CASES = 64


def monte_carlo():
    """64 Monte Carlo cases of an amplifier whose resistors (LOT 5 %) and
    transistor (DEV 10 % on BF) vary: the cases take about the same time.
    ngspice has no Monte Carlo statement: it runs the nominal deck 64 times,
    one `ngspice -b` after another, the same work a case."""
    body = AMPLIFIER.rstrip("\n").splitlines()
    varied = []
    for line in body:
        if line.startswith(("R1 ", "R2 ", "RC ", "RE ")):
            line += " LOT=5%"
        if line.startswith(".MODEL"):
            line = line.replace("BF=200", "BF=200 DEV=10%")
        varied.append(line)
    ours = ["Amplifier, 64 Monte Carlo cases"] + varied + [
        ".TRAN 1u 50m 0 1u", f".MC {MC_CASES} TRAN V(OUT) YMAX SEED=11",
        ".MEASURE TRAN vpp PP V(OUT) FROM=1m", ".END"]
    nominal = ["Amplifier, nominal case"] + body + [".TRAN 1u 50m 0 1u", ".MEASURE TRAN vpp PP V(OUT) FROM=1m", ".END"]
    return "\n".join(ours) + "\n", "/T", ["\n".join(nominal) + "\n"] * MC_CASES, "none"


STEP_CASES = 32


def stepped_ring(stages=101):
    """The ring stepped over its n-channel width in 32 cases (the wider, the
    faster it swings: the cases are of uneven length). ngspice runs one deck
    per width."""
    widths = [f"{2 + 0.05 * k:.2f}U" for k in range(STEP_CASES)]
    lines = ring_lines(stages, "{WN}")
    lines.insert(1, ".PARAM WN=2U")
    ours = lines + [f".STEP PARAM WN LIST {' '.join(widths)}", ".TRAN 0.1N 200N", ".PRINT TRAN V(S0)", ".END"]
    theirs = []
    for w in widths:
        case = ring_lines(stages, "{WN}")
        case.insert(1, f".PARAM WN={w}")
        theirs.append("\n".join(case + [".TRAN 0.1N 200N", ".PRINT TRAN V(S0)", ".END"]) + "\n")
    return "\n".join(ours) + "\n", "/T", theirs, "none"


def one_case(name):
    """The single case of a many-case deck, as our deck without its cases:
    the Monte Carlo amplifier nominal, the ring at its first width. Its peak
    memory stands for one case's circuit in the lower bound."""
    if name == "mc64":
        body = AMPLIFIER.rstrip("\n").splitlines()
        return "\n".join(["Amplifier, nominal case"] + body + [
            ".TRAN 1u 50m 0 1u", ".MEASURE TRAN vpp PP V(OUT) FROM=1m", ".END"]) + "\n"
    lines = ring_lines(101, "{WN}")
    lines.insert(1, ".PARAM WN=2U")
    return "\n".join(lines + [".STEP PARAM WN LIST 2.00U", ".TRAN 0.1N 200N", ".PRINT TRAN V(S0)", ".END"]) + "\n"


# What the many-case runs keep of every case, the least memory they can take
# beside one case's circuit: cases x points x columns x 8 bytes. The points
# are the print points of the .TRAN line; the columns those of the plot's
# point store: the run variable's and one a curve (mc64 plots four curves
# against the time; step32's curve keeps its own X and Y beside the unused
# time column).
STORED = {"mc64": (MC_CASES, 50001, 5), "step32": (STEP_CASES, 2001, 3)}


def lower_bound_kb(name, one_kb):
    cases, points, columns = STORED[name]
    return cases * points * columns * 8 / 1024 + one_kb


# The runs whose contexts each hold a circuit of their own: a run on T threads
# fills T contexts from the first and generates each one's circuit again, so
# what the run must keep is the curves, one case's run and T - 1 further
# circuits. One further circuit is measured as what a second context adds:
# the peak of the run on 2 threads less the peak on one. (mc64's amplifier is
# too small for its contexts to count; its bound stays the curves and one
# case.)
CIRCUIT_PER_CONTEXT = {"step32"}


def context_bound_kb(name, one_kb, one_thread_kb, two_kb, threads):
    return lower_bound_kb(name, one_kb) + (threads - 1) * max(0.0, two_kb - one_thread_kb)


DECKS = {
    "ring101": lambda: ring_oscillator(101),
    "bsim4_50": lambda: bsim4_chain(50),
    "bsim4_200": lambda: bsim4_chain(200),
    "ladder2k": lambda: rc_ladder_ac(2000),
    "ladder20k": lambda: rc_ladder_ac(
        20000, "30MEG", "20000-section RC ladder, AC sweep to 30 MHz: above it the output"
        " underflows, which our guard stops on by design"),
    "ttl": ttl_adder,
    # The adder with both programs given the same maximum step: the plain
    # deck's difference is the two default bounds of the step (see ttl_adder_step).
    "ttl_step": ttl_adder_step,
    "res1m": lambda: resistor_ladder_op(1000000),
    "mc64": monte_carlo,
    "step32": stepped_ring,
}
# The decks of many cases: ours also runs on one thread, for the speed-up.
MANY_CASES = {"mc64", "step32"}


def edges(xs, ys):
    """The times at which the waveform crosses its mid level, interpolated."""
    if len(xs) < 2:
        return []
    mid = (min(ys) + max(ys)) / 2
    out = []
    for i in range(1, len(xs)):
        if (ys[i - 1] - mid) * (ys[i] - mid) < 0:
            out.append(xs[i - 1] + (mid - ys[i - 1]) * (xs[i] - xs[i - 1]) / (ys[i] - ys[i - 1]))
    return out


def compare(kind, ours, theirs):
    if kind != "edges":
        return accuracy(kind, ours, theirs)
    a, b = edges(*ours), edges(*theirs)
    if not a or len(a) != len(b):
        return f"edges: {len(a)} ours, {len(b)} ngspice"
    worst = max(abs(x - y) for x, y in zip(a, b))
    return f"{len(a)} edges, at most {worst * 1e12:.2f} ps apart"


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvx", default="build/app/orvx")
    ap.add_argument("--ngspice", default=shutil.which("ngspice") or "ngspice")
    ap.add_argument("--only", default="", help="comma-separated deck names")
    ap.add_argument("--repeat", type=int, default=5, help="rounds; the median is given")
    ap.add_argument("--threads", type=int, default=16, help="run threads of mc64 and step32")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    ap.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)),
                    help="the CPU the single-case decks run on")
    ap.add_argument("--no-pin", action="store_true", help="run the single-case decks unpinned")
    args = ap.parse_args()
    orvx = os.path.abspath(args.orvx)
    names = [n for n in args.only.split(",") if n] or list(DECKS)
    work = tempfile.mkdtemp(prefix="orvx-perf-")
    # Private settings: one with the thread count asked, one with a single
    # thread; the single-case decks run on the first (their one case runs on
    # one thread whatever the count).
    homes = {}
    for n in sorted({args.threads, 1, 2}):
        homes[n] = os.path.join(work, f"home{n}")
        thread_settings(homes[n], n)

    def env_for(n):
        home = homes[n]
        return dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"))

    decks = write_decks(work, names, DECKS)
    for name in names:
        if name in MANY_CASES:
            folder, kind, inputs, ng_files = decks[name]
            with open(os.path.join(folder, f"{name}_one.cir"), "w") as f:
                f.write(one_case(name))
            with open(os.path.join(folder, "one_case.txt"), "w") as f:
                f.write(f"{name}_one.cir /T\n")
            inputs |= {f"{name}_one.cir", "one_case.txt"}
    runs = {n: {"ours": [], "ngspice": [], "one": [], "single": [], "two": []} for n in names}
    codes = {n: set() for n in names}
    notes = {}
    print(f"load average before: {load()}", flush=True)
    for round_ in range(max(1, args.repeat)):
        for name in names:
            folder, kind, inputs, ng_files = decks[name]
            ours_cmd = [orvx, "@commands.txt"]
            pin = []
            ng_env = None
            if name not in MANY_CASES and not args.no_pin:
                pin = ["taskset", "-c", str(args.cpu)]
                ours_cmd = pin + ours_cmd
                ng_env = dict(os.environ, OMP_NUM_THREADS="1")
            sides = [("ours", ours_cmd, env_for(args.threads)), ("ngspice", None, ng_env)]
            if name in MANY_CASES:
                sides.append(("one", [orvx, "@commands.txt"], env_for(1)))
                sides.append(("single", [orvx, "@one_case.txt"], env_for(1)))
            if name in CIRCUIT_PER_CONTEXT:
                sides.append(("two", [orvx, "@commands.txt"], env_for(2)))
            tables = {}
            for side, cmd, env in sides:
                if side in ("single", "two"):
                    sec, kb, rc = timed(cmd, folder, env)
                    runs[name][side].append((sec, kb))
                    if rc:
                        codes[name].add(f"{side} exit {rc}")
                    fresh(folder, inputs)
                    continue
                if side == "ngspice":
                    sec, kb, rc = run_ngspice(pin, args.ngspice, ng_files, folder, env)
                else:
                    sec, kb, rc = timed(cmd, folder, env)
                runs[name][side].append((sec, kb))
                if rc:
                    codes[name].add(f"{side} exit {rc}")
                tables[side] = ngspice_table(folder) if side == "ngspice" else our_table(folder, name)
                fresh(folder, inputs)
            if round_ == 0:
                notes[name] = compare(kind, tables["ours"], tables["ngspice"])
    print(f"load average after:  {load()}")
    if not args.no_pin:
        print(f"single-case decks pinned to CPU {args.cpu}, ngspice on one OpenMP thread")
    print("ngspice ran `ngspice -b deck.cir` with the same .PRINT lines, no control block; mc64 and"
          " step32 as one such run per case, times added, peak memory the largest")
    print(f"{'deck':10} {'ours s':>8} {'ngspice s':>10} {'ratio':>6}"
          f" {'ours MB':>8} {'ngspice MB':>10} {'ratio':>6}  notes")
    for name in names:
        ot = median([s for s, _ in runs[name]["ours"]])
        nt = median([s for s, _ in runs[name]["ngspice"]])
        om = median([k for _, k in runs[name]["ours"]])
        nm = median([k for _, k in runs[name]["ngspice"]])
        text = [notes.get(name, "")] + sorted(codes[name])
        if runs[name]["one"]:
            one = median([s for s, _ in runs[name]["one"]])
            text.append(f"1 thread {one:.2f} s, speed-up {one / ot:.2f} on {args.threads}"
                        f" ({one / ot / args.threads:.2f} x {args.threads})")
            single = median([k for _, k in runs[name]["single"]])
            bound = lower_bound_kb(name, single)
            one_kb = median([k for _, k in runs[name]["one"]])
            cases, points, columns = STORED[name]
            text.append(f"memory bound {bound / 1024:.1f} MB ({cases} x {points} x {columns} x 8 B"
                        f" + one case {single / 1024:.1f} MB): ours {om / bound:.2f} x it on"
                        f" {args.threads}, {one_kb / bound:.2f} x on 1 thread")
            if runs[name]["two"]:
                two_kb = median([k for _, k in runs[name]["two"]])
                per = context_bound_kb(name, single, one_kb, two_kb, args.threads)
                text.append(f"with a circuit a context, {per / 1024:.1f} MB (+ {args.threads - 1} x"
                            f" {(two_kb - one_kb) / 1024:.2f} MB, 2 threads' peak less 1 thread's):"
                            f" ours {om / per:.2f} x it")
        print(f"{name:10} {ot:8.3f} {nt:10.3f} {ot / nt if nt else float('nan'):6.2f}"
              f" {om / 1024:8.1f} {nm / 1024:10.1f} {om / nm if nm else float('nan'):6.2f}"
              f"  {'; '.join(t for t in text if t)}")
    if args.keep:
        print(f"work folder: {work}")
    else:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())

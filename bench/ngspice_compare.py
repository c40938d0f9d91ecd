#!/usr/bin/python3
"""Wall time and peak memory of whole-deck runs, ours against ngspice.

The decks are generated here so that their size can be changed from the
command line; each is run once by `orvx @commands.txt` (the batch runner) and
once by `ngspice -b`, each timed alone by /usr/bin/time, in rounds that run
every deck by both programs in turn; the medians over --repeat rounds are
given. The ratios printed are ours divided by ngspice's: below 1 we are faster
or smaller. The notes give our accuracy against ngspice's own result (the
ring by its period). Last, the 32-case stepped ring runs on each thread count
of --threads, its output compared with the one-thread run.

    /usr/bin/python3 bench/ngspice_compare.py --orvx build/app/orvx [--only mesh70,ring101] [--repeat 3]

Nothing here is a test: speed is never asserted.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from stepping_cases import thread_settings


def finish(lines, switch, analysis, printed, kind="wave"):
    """Our deck from its lines, its analysis and the printed quantity; the
    batch switch; ngspice's decks; how the two results are compared ("wave",
    "period", "edges" or "none").

    ngspice runs the very same deck as `ngspice -b deck.cir`, as a user runs
    it: the same .PRINT line prints the same vector (to its standard output,
    which goes to a file), and no control block keeps every node's vector."""
    name = analysis.split()[0].upper()
    deck = "\n".join(lines + [f".{analysis.upper()}", f".PRINT {name} {printed}"]) + "\n.END\n"
    return deck, switch, [deck], kind


def rc_mesh(n=70):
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


RING_MODELS = [
    ".MODEL NM NMOS (LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 LAMBDA=0.04 PHI=0.7"
    " CGSO=0.3N CGDO=0.3N CJ=0.5M CJSW=0.3N MJSW=0.33)",
    ".MODEL PM PMOS (LEVEL=1 VTO=-0.7 KP=50U GAMMA=0.5 LAMBDA=0.05 PHI=0.7"
    " CGSO=0.3N CGDO=0.3N CJ=0.5M CJSW=0.3N MJSW=0.33)",
]


def ring_lines(stages, width="2U"):
    """The ring's element lines: an odd ring of CMOS inverters at MOS level 1."""
    lines = [f"{stages}-stage CMOS ring oscillator, MOS level 1"]
    # The supply ramps up from 0 V: the operating point of a symmetric odd ring
    # at full supply is a hard problem for either simulator, and not the one timed.
    lines.append("VDD VDD 0 PULSE(0 3.3 0 1N 1N 1 2)")
    lines += RING_MODELS
    for k in range(stages):
        a = f"S{k}"
        b = f"S{(k + 1) % stages}"
        # MJSW is given in the models and the perimeters here, so both
        # programs run the same sidewall junction.
        lines.append(f"MN{k} {b} {a} 0 0 NM L=1U W={width} AD=4P AS=4P PD=6U PS=6U")
        lines.append(f"MP{k} {b} {a} VDD VDD PM L=1U W=4U AD=8P AS=8P PD=10U PS=10U")
    # A short current pulse into one node breaks the symmetric start.
    lines.append("IKICK 0 S0 PULSE(0 100U 0 0.1N 0.1N 1N 1)")
    return lines


def ring_oscillator(stages=101):
    """The ring run for 200 ns; compared by its period."""
    return finish(ring_lines(stages), "/T", "tran 0.1n 200n", "V(S0)", "period")


def ttl_adder(bits=4, max_step=None, title=None):
    """A ripple-carry adder of two-input TTL NAND gates, nine per bit. Each
    gate has a two-emitter input transistor (two devices), a phase splitter,
    a totem pole with its level-shift diode, and an input clamp diode per
    input: five bipolar transistors and three diodes a gate. max_step, when
    given, is written as the .TRAN line's maximum step for both programs."""
    lines = [title or f"{bits}-bit TTL ripple adder of NAND gates"]
    lines.append("VCC VCC 0 5")
    lines.append(".MODEL QT NPN (IS=1E-16 BF=50 BR=0.5 RB=70 RC=40 CJE=1P CJC=0.5P TF=0.2N TR=10N)")
    # DT is one of our built-in names: the diode model is DTTL.
    lines.append(".MODEL DTTL D (IS=1E-15 RS=20 CJO=0.5P)")
    count = [0]

    def nand(a, b, out):
        g = count[0]
        count[0] += 1
        p = f"G{g}_"
        lines.extend([
            f"R{p}1 VCC {p}B1 4K",
            f"Q{p}1A {p}C1 {p}B1 {a} QT",
            f"Q{p}1B {p}C1 {p}B1 {b} QT",
            f"R{p}2 VCC {p}C2 1.6K",
            f"Q{p}2 {p}C2 {p}C1 {p}E2 QT",
            f"R{p}3 {p}E2 0 1K",
            f"R{p}4 VCC {p}C3 130",
            f"Q{p}3 {p}C3 {p}C2 {p}E3 QT",
            f"D{p}1 {p}E3 {out} DTTL",
            f"Q{p}4 {out} {p}E2 0 QT",
            f"D{p}A 0 {a} DTTL",
            f"D{p}B 0 {b} DTTL",
        ])

    def full_adder(a, b, cin, s, cout, k):
        n = [f"F{k}_{i}" for i in range(7)]
        nand(a, b, n[0])
        nand(a, n[0], n[1])
        nand(b, n[0], n[2])
        nand(n[1], n[2], n[3])          # a xor b
        nand(n[3], cin, n[4])
        nand(n[3], n[4], n[5])
        nand(cin, n[4], n[6])
        nand(n[5], n[6], s)             # sum
        nand(n[4], n[0], cout)          # carry
    # Inputs count up through the sixteen values of A with B fixed, so the
    # carry ripples through every stage.
    for k in range(bits):
        period = 20 * 2 ** k
        lines.append(f"VA{k} A{k} 0 PULSE(0.2 3.5 {period / 2}N 2N 2N {period / 2 - 2}N {period}N)")
        lines.append(f"VB{k} B{k} 0 DC {3.5 if k == 0 else 0.2}")
    lines.append("VC0 C0 0 DC 0.2")
    for k in range(bits):
        full_adder(f"A{k}", f"B{k}", f"C{k}", f"S{k}", f"C{k + 1}", k)
    limit = f" 0 {max_step}" if max_step else ""
    return finish(lines, "/T", f"tran 0.1n {20 * 2 ** bits}n{limit}", f"V(C{bits})")


def ttl_adder_step():
    """The adder with its maximum step given as the print step. Without one
    the two programs bound the step differently: ngspice by the smaller of
    the print step and a fiftieth of the run (here 0.1 ns), we by a fiftieth
    of the run alone (6.4 ns). Each program's own result moves by about 5 %
    of the swing at the adder's sharpest edges between the two bounds
    (ngspice's with 6.4 ns by 4.4 %), which is the whole of the plain deck's
    difference; given the same bound they agree within 0.4 %."""
    return ttl_adder(4, "0.1n", "4-bit TTL ripple adder of NAND gates, maximum step 0.1 ns:"
                     " without it ours is a fiftieth of the run, ngspice's the print step")


def rc_ladder_ac(sections=2000, top="1G", title=None):
    """A long RC ladder swept in AC up to 1 GHz."""
    lines = [title or f"{sections}-section RC ladder, AC sweep"]
    lines.append("V1 N0 0 DC 0 AC 1")
    for k in range(sections):
        lines.append(f"R{k} N{k} N{k + 1} 10")
        lines.append(f"C{k} N{k + 1} 0 1p")
    return finish(lines, "/A", f"ac dec 20 1k {top}", f"VM(N{sections})")


def one_resistor():
    """One source and one resistor: the run is almost all start-up."""
    lines = ["One resistor", "V1 A 0 DC 1", "R1 A 0 1K"]
    # The source's current: ngspice -b prints no resistor current.
    return finish(lines, "/D", "dc V1 1 1 1", "I(V1)", "none")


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
    # ngspice has no stepping statement: it runs one deck per value, each by
    # `ngspice -b`, one after another.
    theirs = []
    for v in values:
        theirs.append("\n".join(["Common-emitter amplifier stepped over its emitter resistor",
                                 f".PARAM RE={v}"] + body + [".TRAN 10U 5M", ".PRINT TRAN V(C)", ".END"]) + "\n")
    return "\n".join(ours) + "\n", "/T", theirs, "none"


def ring_step_deck(cases=32, stages=101):
    """The ring stepped over its n-channel width, for the thread scaling."""
    lines = ring_lines(stages, "{WN}")
    lines.insert(1, ".PARAM WN=2U")
    widths = " ".join(f"{2 + 0.05 * k:.2f}U" for k in range(cases))
    lines += [f".STEP PARAM WN LIST {widths}", ".TRAN 0.1N 200N", ".PRINT TRAN V(S0)", ".END"]
    return "\n".join(lines) + "\n"


DECKS = {
    "mesh70": lambda: rc_mesh(70),
    "ring101": lambda: ring_oscillator(101),
    "ring301": lambda: ring_oscillator(301),
    "ttl": ttl_adder,
    "ttl_step": ttl_adder_step,
    "ladder2k": lambda: rc_ladder_ac(2000),
    "ladder20k": lambda: rc_ladder_ac(20000),
    # Above about 35 MHz the far end of the 20,000-section ladder falls below
    # 1e-300 V: our floating-point guard stops a sweep on an underflow by
    # design, where ngspice goes on into subnormal numbers. This variant ends
    # the sweep below that point and says so in its title.
    "ladder20k_30M": lambda: rc_ladder_ac(
        20000, "30MEG", "20000-section RC ladder, AC sweep to 30 MHz: above it the output"
        " underflows, which our guard stops on by design"),
    "oneres": one_resistor,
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


def write_decks(work, names, decks):
    """Each named deck in a folder of its own under work: ours, the command
    file that runs it and ngspice's decks (one, or one per case where ngspice
    has no statement for the cases). Gives name -> (folder, how the results
    are compared, the inputs the folder keeps between runs, ngspice's decks)."""
    written = {}
    for name in names:
        deck, switch, theirs, kind = decks[name]()
        folder = os.path.join(work, name)
        os.makedirs(folder)
        with open(os.path.join(folder, f"{name}.cir"), "w") as f:
            f.write(deck)
        with open(os.path.join(folder, "commands.txt"), "w") as f:
            f.write(f"{name}.cir {switch}\n")
        ng_files = []
        for k, text in enumerate(theirs):
            ng_files.append(f"{name}_ng.cir" if len(theirs) == 1 else f"{name}_ng{k}.cir")
            with open(os.path.join(folder, ng_files[-1]), "w") as f:
                f.write(text)
        written[name] = (folder, kind, {f"{name}.cir", "commands.txt", *ng_files}, ng_files)
    return written


def timed(cmd, cwd, env=None, out=None):
    """Runs cmd under /usr/bin/time, its standard output appended to the file
    out (or dropped); returns (seconds, peak kB, exit code)."""
    # /usr/bin/time gives the wall in hundredths only: the small decks need
    # the clock read here (the time program's own start is in both sides).
    fmt = "ORVXTIME %e %M"
    sink = open(os.path.join(cwd, out), "a") if out else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", fmt] + cmd, cwd=cwd, env=env,
                          stdout=sink, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if out:
        sink.close()
    for line in proc.stderr.splitlines():
        if line.startswith("ORVXTIME "):
            _, _, kb = line.split()
            return wall, int(kb), proc.returncode
    return float("nan"), 0, proc.returncode


def our_table(folder, name):
    """The first printed table in our output file: (x values, y values)."""
    for ext in ("TNO", "ANO", "DNO"):
        path = os.path.join(folder, f"{name}.{ext}")
        if os.path.exists(path):
            break
    else:
        return [], []
    xs, ys, inside = [], [], False
    with open(path, errors="replace") as f:
        for line in f:
            words = line.split()
            if not inside:
                inside = len(words) == 2 and words[0] in ("T", "F")
                continue
            try:
                x, y = float(words[0]), float(words[1])
            except (ValueError, IndexError):
                break
            xs.append(x)
            ys.append(y)
    return xs, ys


def run_ngspice(prefix, ngspice, files, folder, env=None):
    """ngspice -b on each deck in turn, as a user runs it, its printed tables
    going to "ng.out"; returns (seconds in all, the largest peak kB, the first
    failing exit code or 0)."""
    total, peak, code = 0.0, 0, 0
    for name in files:
        sec, kb, rc = timed(prefix + [ngspice, "-b", name], folder, env, out="ng.out")
        total += sec
        peak = max(peak, kb)
        code = code or rc
    return total, peak, code


def ngspice_table(folder):
    """The first table ngspice -b printed (rows of index, x and y, over as
    many pages as it takes): (x values, y values)."""
    xs, ys = [], []
    path = os.path.join(folder, "ng.out")
    if not os.path.exists(path):
        return xs, ys
    with open(path, errors="replace") as f:
        for line in f:
            words = line.split()
            if len(words) != 3 or not words[0].isdigit():
                continue
            if int(words[0]) == 0 and xs:
                break  # the next deck's table
            try:
                xs.append(float(words[1]))
                ys.append(float(words[2]))
            except ValueError:
                continue
    return xs, ys


def period(xs, ys):
    """The mean period of the rising mid-level crossings in the second half."""
    if len(xs) < 4:
        return float("nan")
    half = [i for i, x in enumerate(xs) if x >= xs[-1] / 2]
    lo = min(ys[i] for i in half)
    hi = max(ys[i] for i in half)
    mid = (lo + hi) / 2
    times = []
    for i in half[1:]:
        if ys[i - 1] < mid <= ys[i]:
            times.append(xs[i - 1] + (mid - ys[i - 1]) * (xs[i] - xs[i - 1]) / (ys[i] - ys[i - 1]))
    if len(times) < 2:
        return float("nan")
    return (times[-1] - times[0]) / (len(times) - 1)


def accuracy(kind, ours, theirs):
    """How far our result lies from ngspice's, as text for the notes column.
    Waveforms: the largest difference at our points (ngspice's interpolated)
    over the signal's span; the ring: the relative difference of periods."""
    (ox, oy), (nx, ny) = ours, theirs
    if kind == "none":
        return ""
    if not ox or not nx:
        return "accuracy: no table"
    if kind == "period":
        po, pn = period(ox, oy), period(nx, ny)
        return f"period {po * 1e9:.4g} ns vs {pn * 1e9:.4g} ns ({(po - pn) / pn:+.2%})"
    import numpy as np
    ox, oy, nx, ny = map(np.asarray, (ox, oy, nx, ny))
    log = ox[0] > 0 and nx[0] > 0 and ox[-1] / ox[0] > 100
    at = np.interp(np.log(ox) if log else ox, np.log(nx) if log else nx, ny)
    span = max(np.ptp(ny), np.max(np.abs(ny)), 1e-30)
    return f"max diff {np.max(np.abs(oy - at)) / span:.2e} of span"


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else float("nan")


def thread_scaling(orvx, counts, work):
    """The 32-case stepped ring on each thread count, output compared with
    the one-thread run."""
    deck = ring_step_deck()
    first = None
    base = None
    for n in counts:
        run = os.path.join(work, f"threads{n}")
        home = os.path.join(work, f"home{n}")
        os.makedirs(run)
        thread_settings(home, n)
        with open(os.path.join(run, "ring.cir"), "w") as f:
            f.write(deck)
        with open(os.path.join(run, "commands.txt"), "w") as f:
            f.write("ring.cir /T\n")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        fmt = "ORVXTIME %e %M"
        proc = subprocess.run(["/usr/bin/time", "-f", fmt, orvx, "@commands.txt"], cwd=run, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        sec, kb = float("nan"), 0
        for line in proc.stderr.splitlines():
            if line.startswith("ORVXTIME "):
                sec, kb = float(line.split()[1]), int(line.split()[2])
        out = os.path.join(run, "ring.TNO")
        text = open(out, "rb").read() if os.path.exists(out) else None
        if first is None:
            first, base = text, sec
        same = text is not None and text == first
        print(f"step32  {n:3d} threads {sec:8.2f} s  speed-up {base / sec:6.2f}"
              f"  {kb / 1024:7.1f} MB  output {'identical' if same else 'DIFFERENT'}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvx", default="build/app/orvx")
    ap.add_argument("--ngspice", default=shutil.which("ngspice") or "ngspice")
    ap.add_argument("--only", default="", help="comma-separated deck names")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    ap.add_argument("--repeat", type=int, default=3,
                    help="runs of each program per deck, interleaved; the median is given")
    ap.add_argument("--threads", default="1,2,4,8,16,32",
                    help="thread counts for the stepped ring; empty to skip it")
    args = ap.parse_args()
    orvx = os.path.abspath(args.orvx)
    names = [n for n in args.only.split(",") if n] or list(DECKS)
    work = tempfile.mkdtemp(prefix="orvx-bench-")
    decks = write_decks(work, names, DECKS)
    times = {n: ([], [], [], []) for n in names}
    codes = {n: [0, 0] for n in names}
    results = {}
    # Every round runs every deck once by each program, so a busy spell on the
    # shared machine falls on both sides rather than on one deck of one side.
    for round_ in range(max(1, args.repeat)):
        for name in names:
            folder, kind, inputs, ng_files = decks[name]
            ot, om, ours_rc = timed([orvx, "@commands.txt"], folder)
            ours = our_table(folder, name)
            fresh(folder, inputs)
            nt, nm, theirs_rc = run_ngspice([], args.ngspice, ng_files, folder)
            theirs = ngspice_table(folder)
            fresh(folder, inputs)
            for store, value in zip(times[name], (ot, nt, om, nm)):
                store.append(value)
            codes[name] = [ours_rc or codes[name][0], theirs_rc or codes[name][1]]
            if round_ == 0:
                results[name] = accuracy(kind, ours, theirs)
    print("ngspice runs each deck as `ngspice -b deck.cir` with the same .PRINT lines (no control"
          " block); a stepped deck as one such run per case, their times added")
    print(f"{'deck':10} {'ours s':>8} {'ngspice s':>10} {'ratio':>6}"
          f" {'ours MB':>8} {'ngspice MB':>10} {'ratio':>6}  notes")
    for name in names:
        ot, nt, om, nm = (median(v) for v in times[name])
        notes = [results.get(name, "")]
        if codes[name][0]:
            notes.append(f"orvx exit {codes[name][0]}")
        if codes[name][1]:
            notes.append(f"ngspice exit {codes[name][1]}")
        print(f"{name:10} {ot:8.3f} {nt:10.3f} {ot / nt if nt else float('nan'):6.2f}"
              f" {om / 1024:8.1f} {nm / 1024:10.1f} {om / nm if nm else float('nan'):6.2f}"
              f"  {' '.join(n for n in notes if n)}")
    counts = [int(c) for c in args.threads.split(",") if c]
    if counts:
        thread_scaling(orvx, counts, work)
    if args.keep:
        print(f"work folder: {work}")
    else:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())

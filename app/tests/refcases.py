#!/usr/bin/env python3
"""Runs the reference decks of a neighbouring refcases folder through the
batch program and compares every waveform with the stored ngspice results.

    refcases.py ORVX REFCASES_DIR

Each deck's .raw file holds ngspice's blocks (transient, AC, DC sweep,
operating point). For each block of a kind we run, the deck is copied with
its plot and print lines replaced by a .PRINT of the block's vectors, run
with the matching switch, and our printed rows compared with ngspice's
values linearly interpolated at our rows (ngspice's own time points are
dense where waveforms are sharp, ours are the print grid):
  transient and DC: within 0.5% of the waveform's range plus 1e-3 of the
  value plus 1 uV / 1 pA (a node that hardly moves is held to its value)
  (a transient row may lie anywhere ngspice's waveform passes through
  within a tenth of the print step of it: the two take their own time
  points, and at a sharp edge a small shift is a large difference);
  AC: within 0.01 dB and 0.1 degree (at magnitudes above 1e-6 of the peak);
  operating point: within 1e-6 relative plus 1 uV.
Decks or blocks that differ by a known, documented cause are listed in
KNOWN with the reason, disagreements still being worked on in OPEN; both
are run and reported but do not fail the test.
Exits 77 (skipped) when the folder is missing.
"""

import cmath
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_rows import bracket, interpolate  # noqa: E402

# deck -> reason. A deck here runs, but its differences are reported, not
# failed on.
KNOWN = {
    "diffpair": "its reference holds only transfer-function and sensitivity"
                " results, which are not printed rows",
    "mosmem": "its .OPTIONS ABSTOL of 1 uA leaves the memory cell's"
              " high-impedance nodes (1e-11 A through them) undetermined by"
              " about 0.1 V: each simulator stops where its own iteration"
              " path ends (without that option ours agrees with ngspice's"
              " operating point within 0.5 mV)",
    "schmitt": "a regenerative switch whose switching instant follows the"
               " time steps taken: with a 0.1 ns maximum step both switch at"
               " 304 ns and agree within 1e-4 V throughout; with their default"
               " steps each switches earlier than that, ours some ns before"
               " ngspice's stored run",
    "mosamp": "its stored run is not converged in the time step: ngspice's"
              " Newton iteration needs 27 iterations per point on this level-2"
              " amplifier (63,383 over 2,349 points, 577 rejected) and so steps"
              " about 1 ns near the output's 3 V fall after 0.6 us, while ours"
              " converges in 2 to 5 iterations and the charges' truncation test"
              " allows the 100 ns maximum step there (node 5 holds almost no"
              " charge), so our 0.6 us row interpolates across the fall; ngspice"
              " itself moves by 0.16 V at 1.5 us between its default and a 2 ns"
              " maximum step; with a 0.5 ns maximum step in both the two agree"
              " within 0.025 V of V(66) (0.4% of its range, a 3.5 ns shift on"
              " its 7 V/us edge at 1.5 us) and 7 mV of V(5) at 0.6 us; ngspice's"
              " point count hardly follows TRTOL (3,044 points at 7, 3,147 at"
              " 1), ours does (V(5) at 0.6 us: 13.20 V at 7, 13.52 V at 1,"
              " 13.61 V with 0.5 ns steps, ngspice's own 13.61 V)",
    "res_array": "its resistors use separate AC resistances (ac=), a SCALE"
                 " and a geometric resistor model (RSH, NARROW), forms this"
                 " reader refuses",
    "res_partition": "its resistor uses a separate AC resistance (ac=15k),"
                     " a form this reader refuses",
}

# deck -> what is known of a disagreement not yet resolved: reported as
# open, not failed on, and listed where the work is tracked.
OPEN = {}

# deck -> [(pattern, replacement, reason)]: text this reader refuses that has
# no effect on the analyses compared, taken out before the run.
EDITS = {
    "mosmem": [(r"\bmod\b", "mosmod", "its model's name MOD is a built-in function"
                 " name, which this reader refuses as a model name")],
    "lowpass": [(r"\s+DISTOF1\s+\S+\s+DISTOF2\s+\S+", "",
                 "distortion-analysis inputs of the source (no distortion run)")],
}

# deck -> (time shift, reason): our waveform is ngspice's delayed by the
# shift, for a cause the reason gives; ours at t is compared with theirs at
# t - shift.
SHIFTED = {
    "rc": (0.1, "a PULSE with only its two levels takes its delay, like its"
                " rise and fall, from the print step (0.1 s), where ngspice"
                " starts it at 0"),
}

KINDS = {  # raw block name -> (switch, print keyword)
    "Transient Analysis": ("/T", "TRAN"),
    "AC Analysis": ("/A", "AC"),
    "DC transfer characteristic": ("/D", "DC"),
}


def read_raw(path):
    """The blocks of an ASCII raw file: (plot name, [names], [rows])."""
    blocks = []
    with open(path) as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        if not lines[i].startswith("Plotname:"):
            i += 1
            continue
        name = lines[i].split(":", 1)[1].strip()
        nvars = npoints = 0
        complex_values = False
        while i < len(lines) and not lines[i].startswith("Variables:"):
            key, _, val = lines[i].partition(":")
            if key == "No. Variables":
                nvars = int(val)
            elif key == "No. Points":
                npoints = int(val) if val.strip() else 0
            elif key == "Flags":
                complex_values = "complex" in val
            i += 1
        if i + nvars >= len(lines):
            break
        names = [lines[i + 1 + k].split()[1] for k in range(nvars)]
        i += 1 + nvars
        if i >= len(lines) or not lines[i].startswith("Values:"):
            continue
        i += 1
        values = []
        for _ in range(npoints):
            row = []
            for k in range(nvars):
                text = lines[i].split()[-1] if k else lines[i].split()[1]
                if complex_values:
                    re_, im_ = text.split(",")
                    row.append(complex(float(re_), float(im_)))
                else:
                    row.append(float(text))
                i += 1
            values.append(row)
        blocks.append((name, names, values))
    return blocks


def printable(name):
    """Our print expression for a raw vector name, or None."""
    m = re.fullmatch(r"v\((.+)\)", name)
    if m:
        return f"V({m.group(1)})"
    m = re.fullmatch(r"i\((.+)\)", name)
    if m:
        return f"I({m.group(1)})"
    m = re.fullmatch(r"(.+)#branch", name)
    if m:
        return f"I({m.group(1)})"
    if name not in ("time", "frequency", "v-sweep", "i-sweep") and "#" not in name \
            and "(" not in name:
        return f"V({name})"
    return None


def number(text):
    """A SPICE number with its scale suffix (enough for .TRAN fields)."""
    m = re.match(r"([-+]?[0-9.]+(?:e[-+]?[0-9]+)?)(meg|mil|[tgkmunpf])?", text.lower())
    if not m:
        return None
    scale = {"t": 1e12, "g": 1e9, "meg": 1e6, "k": 1e3, "m": 1e-3, "mil": 25.4e-6,
             "u": 1e-6, "n": 1e-9, "p": 1e-12, "f": 1e-15}
    return float(m.group(1)) * scale.get(m.group(2) or "", 1.0)


def with_reference_max_step(line):
    """A .TRAN line with ngspice's default maximum step written out when the
    deck gives none: ngspice takes the smaller of the print step and a 50th
    of the run, ours a 50th of the run, and the stored results were made
    with ngspice's (with rtlinv's at 2 ns instead of 4 ns ours agrees within
    a quarter of the tolerance; with its own it shows trapezoidal ringing of
    a few mV on its slow nodes)."""
    fields = line.split()
    values = [f for f in fields[1:] if f.upper() != "UIC"]
    if len(values) < 2 or len(values) >= 4:
        return line
    step, stop = number(values[0]), number(values[1])
    start = number(values[2]) if len(values) == 3 else 0.0
    if step is None or stop is None or start is None or stop <= start:
        return line
    tmax = min(step, (stop - start) / 50)
    uic = " UIC" if any(f.upper() == "UIC" for f in fields) else ""
    return f"{fields[0]} {values[0]} {values[1]} {values[2] if len(values) == 3 else 0} {tmax:g}{uic}"


def deck_for(text, keyword, prints):
    """The deck with its plot/print lines and control blocks replaced by one
    .PRINT line of the block's vectors."""
    out, in_control = [], False
    for line in text.splitlines():
        low = line.strip().lower()
        if low.startswith(".control"):
            in_control = True
        if in_control:
            if low.startswith(".endc"):
                in_control = False
            continue
        if low.startswith((".plot", ".print", ".probe", ".end")) and not low.startswith(".ends"):
            continue
        if low.startswith(".tran"):
            line = with_reference_max_step(line)
        out.append(line)
    out.append(f".PRINT {keyword} " + " ".join(prints))
    out.append(".END")
    return "\n".join(out) + "\n"


def our_tables(path):
    """The rows of every waveform table of a numeric output file (one table
    per branch: a nested DC sweep gives one per outer value)."""
    tables, on = [], False
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("Waveform Values"):
                tables.append([])
                on = True
                continue
            parts = line.split()
            if on and parts and re.fullmatch(r"-?[0-9.]+E[-+]?[0-9]+", parts[0]):
                tables[-1].append([float(p) for p in parts])
            elif on and parts and parts[0].startswith("*"):
                on = False
    return [t for t in tables if t]


def our_rows(path):
    """The rows of the first waveform table of a numeric output file."""
    tables = our_tables(path)
    return tables[0] if tables else []


def sweep_segments(values):
    """A nested DC sweep's stored points cut where the inner sweep starts
    again."""
    segments, current = [], []
    for row in values:
        if len(current) >= 2 and (row[0] - current[-1][0]) * (current[1][0] - current[0][0]) < 0:
            segments.append(current)
            current = []
        current.append(row)
    if current:
        segments.append(current)
    return segments


def our_op(path):
    """Node voltages of the operating-point table of a numeric output file."""
    values, on = {}, False
    with open(path, errors="replace") as f:
        for line in f:
            if "DC Operating Point Node Voltages" in line:
                on = True
                continue
            if on:
                parts = line.split()
                if not parts:
                    if values:
                        break
                    continue
                if len(parts) % 2:
                    if values:
                        break
                    continue
                for k in range(0, len(parts), 2):
                    try:
                        values[parts[k].lower()] = float(parts[k + 1])
                    except ValueError:
                        pass
    return values


def interpolation_uncertainty(xs, ys, x):
    """|line - parabola| at x through the stored points around it."""
    if len(xs) < 3 or x <= xs[0] or x >= xs[-1]:
        return 0.0
    lo, hi = bracket(xs, x)
    third = hi + 1 if hi + 1 < len(xs) and (lo == 0 or xs[hi + 1] - x < x - xs[lo - 1]) else lo - 1
    if third < 0:
        return 0.0
    pts = sorted({lo, hi, third})
    (x0, x1, x2), (y0, y1, y2) = [xs[i] for i in pts], [ys[i] for i in pts]
    if x0 == x1 or x1 == x2 or x0 == x2:
        return 0.0
    parabola = (y0 * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) +
                y1 * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
                y2 * (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1)))
    return abs(parabola - interpolate(xs, ys, x))


def compare_real(ours, names, values, kind, shift=0.0, window=0.0):
    """The worst difference as a fraction of its tolerance, with the vector
    and its fraction of that vector's range; the first failure's text."""
    xs = [r[0] for r in values]
    if kind == "DC" and xs[0] > xs[-1]:
        values = values[::-1]
        xs = xs[::-1]
    worst, failure = (0.0, "", 0.0), None
    for k, name in enumerate(names[1:], start=1):
        ys = [r[k] for r in values]
        span = max(ys) - min(ys)
        floor = 1e-12 if name.startswith("i(") or name.endswith("#branch") else 1e-6
        for row in ours:
            if k >= len(row):
                return worst, f"{name}: no column"
            want = interpolate(xs, ys, row[0] - shift)
            d = abs(row[k] - want)
            if window > 0 and d > 0:
                # The two simulators take their own time points: at an edge
                # ours may lie anywhere ngspice's waveform passes through
                # within the window around the row.
                lo_t, hi_t = row[0] - shift - window, row[0] - shift + window
                inside = [want, interpolate(xs, ys, lo_t), interpolate(xs, ys, hi_t)]
                inside += [y for x, y in zip(xs, ys) if lo_t < x < hi_t]
                lo, hi = min(inside), max(inside)
                d = 0.0 if lo <= row[k] <= hi else min(abs(row[k] - lo), abs(row[k] - hi))
            tolerance = 0.005 * span + 1e-3 * abs(want) + floor
            if kind == "TRAN":
                # Both waveforms are straight lines between their own sparse
                # time points: where ngspice's bend, its line is uncertain by
                # about its distance from the parabola through the nearest
                # three points (ours alike), allowed twice.
                tolerance += 2 * interpolation_uncertainty(xs, ys, row[0] - shift)
            if d / tolerance > worst[0]:
                worst = (d / tolerance, name, d / span if span > 0 else 0.0)
            if d > tolerance and failure is None:
                failure = f"{name} at {row[0]:g}: {row[k]:g} vs {want:g}"
    return worst, failure


def compare_ac(ours, names, values):
    xs = [r[0].real for r in values]
    worst_db = worst_ph = 0.0
    failure = None
    for k, name in enumerate(names[1:], start=1):
        peak = max(abs(r[k]) for r in values)
        for row in ours:
            f = row[0]
            re_ = interpolate(xs, [r[k].real for r in values], f)
            im_ = interpolate(xs, [r[k].imag for r in values], f)
            z = complex(re_, im_)
            if abs(z) <= 1e-6 * peak:
                continue
            db = 20 * math.log10(abs(z))
            ph = math.degrees(cmath.phase(z))
            col = 1 + 2 * (k - 1)
            d_db = abs(row[col] - db)
            d_ph = abs((row[col + 1] - ph + 180) % 360 - 180)
            worst_db, worst_ph = max(worst_db, d_db), max(worst_ph, d_ph)
            if (d_db > 0.01 or d_ph > 0.1) and failure is None:
                failure = f"{name} at {f:g} Hz: {row[col]:g} dB {row[col + 1]:g} deg" \
                          f" vs {db:g} dB {ph:g} deg"
    return worst_db, worst_ph, failure


def run_case(program, folder, name, work):
    raw = read_raw(os.path.join(folder, name + ".raw"))
    with open(os.path.join(folder, name + ".cir"), errors="replace") as f:
        text = f.read()
    for pattern, replacement, _ in EDITS.get(name, []):
        text = re.sub(pattern, replacement, text, flags=re.IGNORECASE)
    results = []
    for plot, names, values in raw:
        if plot == "Operating Point":
            deck = deck_for(text, "TRAN", [])
            continue  # compared with the first run below
        if plot not in KINDS:
            continue
        switch, keyword = KINDS[plot]
        prints = []
        kept = [names[0]]
        columns = [0]
        for k, vec in enumerate(names[1:], start=1):
            p = printable(vec)
            if p:
                prints.append(f"DB({p}) PH({p})" if keyword == "AC" else p)
                kept.append(vec)
                columns.append(k)
        values = [[r[c] for c in columns] for r in values]
        tag = f"{name}_{keyword.lower()}"
        with open(os.path.join(work, tag + ".cir"), "w") as f:
            f.write(deck_for(text, keyword, prints))
        with open(os.path.join(work, tag + ".txt"), "w") as f:
            f.write(f"{tag}.cir {switch}\n")
        env = dict(os.environ, HOME=work)
        try:
            subprocess.run([program, "@" + tag + ".txt"], cwd=work, env=env, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            results.append((plot, None, "timed out"))
            continue
        out = os.path.join(work, tag + "." + switch[1] + "NO")
        tables = our_tables(out) if os.path.exists(out) else []
        rows = tables[0] if tables else []
        if not rows:
            report = os.path.join(work, tag + ".DOC")
            why = "no printed rows"
            if os.path.exists(report):
                errors = [l.strip() for l in open(report, errors="replace") if l.startswith("Error")]
                if errors:
                    why += ": " + errors[0]
            results.append((plot, None, why))
            continue
        if keyword == "AC":
            wdb, wph, failure = compare_ac(rows, kept, values)
            results.append((plot, f"{wdb:.3g} dB, {wph:.3g} deg", failure))
        elif keyword == "DC" and len(tables) > 1:
            segments = sweep_segments(values)
            if len(segments) != len(tables):
                results.append((plot, None, f"{len(tables)} tables for {len(segments)} sweeps"))
                continue
            worst, failure = (0.0, "", 0.0), None
            for table, segment in zip(tables, segments):
                w, f = compare_real(table, kept, segment, keyword)
                worst = max(worst, w)
                failure = failure or f
            share, vector, of_range = worst
            results.append((plot, f"{share:.2g} of tolerance ({vector}: {of_range:.2g} of range)", failure))
        else:
            shift = SHIFTED[name][0] if name in SHIFTED and keyword == "TRAN" else 0.0
            # Transients: a tenth of the print step either way at edges.
            window = 0.1 * (rows[1][0] - rows[0][0]) if keyword == "TRAN" and len(rows) > 1 else 0.0
            worst, failure = compare_real(rows, kept, values, keyword, shift, window)
            share, vector, of_range = worst
            summary = f"{share:.2g} of tolerance" + (f" ({vector}: {of_range:.2g} of range)" if vector else "")
            results.append((plot, summary, failure))
        if plot == raw[0][0] or True:
            op_block = [b for b in raw if b[0] == "Operating Point"]
            # A transient run's table is the operating point the run starts
            # from; a DC sweep's lists the state at its first point.
            if op_block and keyword == "TRAN" and not any(r[0] == "Operating Point" for r in results):
                results.append(compare_op(out, op_block[0]))
    return results


def compare_op(path, block):
    _, names, values = block
    ours = our_op(path)
    worst, failure = 0.0, None
    for k, vec in enumerate(names):
        m = re.fullmatch(r"v\((.+)\)", vec) or (re.fullmatch(r"[^#(]+", vec) and re.match(r"(.+)", vec))
        if not m:
            continue
        node = m.group(1).lower()
        if node not in ours:
            continue
        want = values[0][k]
        d = abs(ours[node] - want)
        worst = max(worst, d / max(abs(want), 1e-6))
        if d > 1e-6 * abs(want) + 1e-6 and failure is None:
            failure = f"{node}: {ours[node]:g} vs {want:g}"
    if not ours:
        return ("Operating Point", None, "no operating-point table")
    return ("Operating Point", f"{worst:.3g} relative", failure)


def main():
    program, folder = sys.argv[1], sys.argv[2]
    if not os.path.isdir(folder):
        print(f"no reference decks at {folder}: skipped")
        return 77
    program = os.path.abspath(program)
    work = tempfile.mkdtemp()
    failed = False
    try:
        for raw in sorted(f for f in os.listdir(folder) if f.endswith(".raw")):
            name = raw[:-4]
            if not os.path.exists(os.path.join(folder, name + ".cir")):
                continue
            for plot, worst, failure in run_case(program, folder, name, work):
                known = KNOWN.get(name) or OPEN.get(name)
                status = "ok" if failure is None else ("known" if name in KNOWN else "open" if known else "FAIL")
                line = f"{name:15s} {plot:28s} {status:5s} {worst or '-'}"
                if failure:
                    line += f"  ({failure})"
                if failure and known:
                    line += f"  [{known}]"
                print(line)
                failed |= failure is not None and not known
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

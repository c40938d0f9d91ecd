#!/usr/bin/env python3
"""Where the wall time of the 32-case stepped ring goes, per run-thread count.

Each run of `orvx @commands.txt` on the stepped ring of ngspice_compare.py is
sampled by `perf record` (timestamps and thread ids only, no call graphs).
A worker thread lives for exactly one case, so the first and last sample of
each thread bound that case's solve, and the user-interface thread's samples
before the first case and after the last one bound its serial work:

    before   start-up, reading, and the preparation of the first batch
    span     first case start to last case end (batches, their barriers and
             the writing of each batch's waveform tables in case order)
    after    the last batch's merge, tables and shutdown
    sum/max  the cases' own solve times, summed and the longest
    floor    the same deck with a 0.2 ns transient: what every case costs
             the user-interface thread when there is almost nothing to solve

The "bound" column is what the batches alone allow: cases are handed out in
batches as large as the thread count and a batch ends with its longest case,
so the bound is the one-thread time over (floor + the sum over batches of
their longest case). Compare phases, not only wall times: the machine is
shared, so the load average is printed beside each figure.

    python3 bench/thread_phases.py --orvx build/app/orvx [--threads 1,2,4,8,16,32] [--deck mc64]

--deck mc64 takes the 64-case Monte Carlo amplifier of perf_table.py instead
(its floor the same deck over 2 us). "ui cpu" is the user-interface thread's
time on a CPU: the serial part, which the load changes least.

Needs perf. Nothing here is a test: speed is never asserted.
"""

import argparse
import os
import re
import shutil
import subprocess
import tempfile
import time

from ngspice_compare import ring_step_deck
from stepping_cases import thread_settings

RATE = 400  # samples a second: enough to place a case to a few ms


def run(orvx, folder, home, deck, perf):
    os.makedirs(folder)
    with open(os.path.join(folder, "ring.cir"), "w") as f:
        f.write(deck)
    with open(os.path.join(folder, "commands.txt"), "w") as f:
        f.write("ring.cir /T\n")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    command = [orvx, "@commands.txt"]
    if perf:
        command = ["perf", "record", "-q", "-F", str(RATE), "-o", "perf.data"] + command
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def samples(folder):
    """{thread id: [first time, last time, count]} in order of first sample."""
    out = subprocess.run(["perf", "script", "-i", "perf.data", "-F", "tid,time"], cwd=folder,
                         capture_output=True, text=True, check=False).stdout
    threads = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\d+)\s+([\d.]+):", line)
        if not m:
            continue
        tid, t = int(m.group(1)), float(m.group(2))
        if tid in threads:
            threads[tid][1] = t
            threads[tid][2] += 1
        else:
            threads[tid] = [t, t, 1]
    return threads


def load():
    return os.getloadavg()[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--orvx", default="build/app/orvx")
    ap.add_argument("--threads", default="1,2,4,8,16,32")
    ap.add_argument("--deck", choices=["ring", "mc64"], default="ring")
    args = ap.parse_args()
    if not shutil.which("perf"):
        raise SystemExit("perf is not installed")
    orvx = os.path.abspath(args.orvx)
    counts = [int(n) for n in args.threads.split(",")]
    if args.deck == "mc64":
        from perf_table import monte_carlo
        deck = monte_carlo()[0]
        quick = deck.replace(".TRAN 1u 50m 0 1u", ".TRAN 1u 2u 0 1u")
    else:
        deck = ring_step_deck()
        quick = deck.replace(".TRAN 0.1N 200N", ".TRAN 0.1N 0.2N")
    assert quick != deck
    work = tempfile.mkdtemp(prefix="orvx_phases_")
    try:
        homes = {}
        for n in counts:
            homes[n] = os.path.join(work, f"home{n}")
            thread_settings(homes[n], n)
        floor = run(orvx, os.path.join(work, "floor"), homes[counts[0]], quick, False)
        print(f"floor {floor:.2f} s (load {load():.1f})")
        one = None
        durations = None
        for n in counts:
            plain = run(orvx, os.path.join(work, f"plain{n}"), homes[n], deck, False)
            before_load = load()
            folder = os.path.join(work, f"perf{n}")
            run(orvx, folder, homes[n], deck, True)
            threads = samples(folder)
            ids = list(threads)
            main_id, workers = ids[0], ids[1:]
            ms, me, mc = threads[main_id]
            line = f"{n:2d} threads  wall {plain:6.2f} s  load {before_load:5.1f}  ui cpu {mc / RATE:5.2f} s"
            if workers:
                first = min(threads[w][0] for w in workers)
                last = max(threads[w][1] for w in workers)
                cases = [threads[w][1] - threads[w][0] for w in workers]
                durations = durations or cases
                line += (f"  before {first - ms:5.2f}  span {last - first:5.2f}  after {me - last:5.2f}"
                         f"  sum {sum(cases):6.2f}  max {max(cases):5.2f}")
            if one is None:
                one = plain
            line += f"  speed-up {one / plain:5.2f}"
            if durations and len(durations) >= n:
                scale = (one - floor) / sum(durations)
                scaled = [d * scale for d in durations]
                batches = sum(max(scaled[i:i + n]) for i in range(0, len(scaled), n))
                line += f"  bound {one / (floor + batches):5.2f}"
            print(line, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

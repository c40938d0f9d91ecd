#!/usr/bin/env python3
"""Wall time of a stepped run of 32 cases against 32 times one case.

An RC ladder driven by a pulse is run by `orvx @commands.txt` twice: once as
one case (no .STEP) and once with `.STEP RL LIST` of 32 load values. The
ratio printed is 32 x (one case) divided by the stepped run: the speed-up the
run's contexts give over running the cases one after another on one context
(1 while every case runs on the circuit's own context). ngspice runs the same
32 cases in a .control loop with `alter` as a reference.

    python3 bench/stepping_cases.py --orvx build/app/orvx [--sections 200]

Nothing here is a test: speed is never asserted.
"""

import argparse
import os
import shutil
import subprocess
import tempfile
import time

CASES = 32


def ladder(sections, stepped):
    lines = [f"RC ladder of {sections} sections, {CASES} load values" if stepped else "RC ladder, one case"]
    lines.append("V1 N0 0 PULSE(0 1 1u 1u 1u 50u 100u)")
    for k in range(sections):
        lines.append(f"R{k} N{k} N{k + 1} 100")
        lines.append(f"C{k} N{k + 1} 0 1n")
    lines.append(f"RL N{sections} 0 1k")
    lines.append(".TRAN 0.1u 200u")
    if stepped:
        values = " ".join(f"{1 + k}k" for k in range(CASES))
        lines.append(f".STEP RL LIST {values}")
    return "\n".join(lines) + "\n.END\n"


def ngspice_loop(sections):
    body = ladder(sections, False).replace(".TRAN 0.1u 200u\n", "").replace(".END\n", "")
    loop = [".control", f"let k = 1", f"while k <= {CASES}",
            "alter RL = k * 1000", "tran 0.1u 200u", "let k = k + 1", "end", "quit 0", ".endc", ".END"]
    return body + "\n".join(loop) + "\n"


def timed(command, folder):
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, env=dict(os.environ, HOME=folder),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--orvx", required=True)
    parser.add_argument("--sections", type=int, default=200)
    args = parser.parse_args()
    program = os.path.abspath(args.orvx)
    with tempfile.TemporaryDirectory() as folder:
        times = {}
        for name, stepped in (("single", False), ("stepped", True)):
            with open(os.path.join(folder, f"{name}.cir"), "w") as f:
                f.write(ladder(args.sections, stepped))
            with open(os.path.join(folder, f"{name}.txt"), "w") as f:
                f.write(f"{name}.cir /T\n")
            times[name] = timed([program, f"@{os.path.join(folder, name + '.txt')}"], folder)
        print(f"one case        {times['single']:8.3f} s")
        print(f"{CASES} cases        {times['stepped']:8.3f} s")
        # The program's start and the deck's reading are paid once in either
        # run; the added time per case is the stepped run's own cost.
        per_case = (times["stepped"] - times["single"]) / (CASES - 1)
        print(f"added per case  {per_case:8.3f} s")
        print(f"speed-up over one case at a time: {CASES * times['single'] / times['stepped']:.2f}")
        if shutil.which("ngspice"):
            with open(os.path.join(folder, "loop.cir"), "w") as f:
                f.write(ngspice_loop(args.sections))
            ng = timed(["ngspice", "-b", "loop.cir"], folder)
            print(f"ngspice {CASES} cases {ng:8.3f} s (ours / ngspice {times['stepped'] / ng:.2f})")


if __name__ == "__main__":
    main()

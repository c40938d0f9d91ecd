#!/usr/bin/env python3
"""Wall time of a stepped run of 32 cases on one run context and on several.

A common-emitter BJT amplifier (the example deck's circuit) is run by
`orvx @commands.txt` with `.STEP RL LIST` of 32 load values, once for each
run-thread count asked (the "NumberOfProcessorsToUse" preference in a
private settings file). Each case measures its output swing (.MEASURE):
the times are the cases' own, not the writing of waveform tables (which the
user-interface thread does in case order). The numeric outputs of the runs
must be identical; the times show the speed-up the run's contexts give. As a
reference ngspice runs the same 32 cases as a user runs them, one deck per
load value, each by `ngspice -b deck.cir`, their times added.

    python3 bench/stepping_cases.py --orvx build/app/orvx [--contexts 1,4,8,16] [--stop 20m]

Nothing here is a test: speed is never asserted.
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import tempfile
import time

CASES = 32

AMPLIFIER = """VSUP VCC 0 DC 12
VIN IN 0 DC 0 AC 1 SIN(0 10m 1k)
CIN IN B 10u
R1 VCC B 47k
R2 B 0 10k
RC VCC C 4.7k
RE E 0 1k
CE E 0 100u
COUT C OUT 10u
RL OUT 0 47k
Q1 C B E QNPN
.MODEL QNPN NPN(IS=1e-14 BF=200 BR=3 VAF=100 IKF=0.3 RB=10 RC=1 RE=0.5 CJE=20p CJC=8p TF=0.4n TR=50n)
"""


def thread_settings(home, n):
    """A settings file under home that runs the program on n threads."""
    settings = os.path.join(home, ".local", "share", "orvx")
    os.makedirs(settings)
    with open(os.path.join(settings, "orvx.dat"), "w") as f:
        f.write(f"[Main]\nFILETYPE=ORVX.DAT\nVERSION=11.00.00\n[Preferences]\n"
                f"NumberOfProcessorsToUse={n}\nUseThreads=Yes\n")


def loads():
    return [f"{1 + 2 * k}k" for k in range(CASES)]


def deck(stop):
    lines = [f"BJT amplifier, {CASES} load values", AMPLIFIER.rstrip("\n"), f".TRAN 1u {stop} 0 1u",
             ".MEASURE TRAN vpp PP V(OUT) FROM=10m", f".STEP RL LIST {' '.join(loads())}", ".END"]
    return "\n".join(lines) + "\n"


def ngspice_decks(stop):
    """One deck a load value, measuring the same swing."""
    decks = []
    for load in loads():
        circuit = AMPLIFIER.replace("RL OUT 0 47k", f"RL OUT 0 {load}")
        lines = [f"BJT amplifier, load {load}", circuit.rstrip("\n"), f".TRAN 1u {stop} 0 1u",
                 ".MEASURE TRAN vpp PP V(OUT) FROM=10m", ".END"]
        decks.append("\n".join(lines) + "\n")
    return decks


def timed(command, folder, home):
    env = dict(os.environ, HOME=home)
    env.pop("XDG_DATA_HOME", None)
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--orvx", required=True)
    parser.add_argument("--contexts", default="1,2,4,8,16")
    parser.add_argument("--stop", default="20m")
    args = parser.parse_args()
    program = os.path.abspath(args.orvx)
    counts = [int(c) for c in args.contexts.split(",")]
    with tempfile.TemporaryDirectory() as folder:
        times = {}
        outputs = {}
        for n in counts:
            run = os.path.join(folder, f"run{n}")
            home = os.path.join(folder, f"home{n}")
            os.makedirs(run)
            thread_settings(home, n)
            with open(os.path.join(run, "amp.cir"), "w") as f:
                f.write(deck(args.stop))
            with open(os.path.join(run, "amp.txt"), "w") as f:
                f.write("amp.cir /T\n")
            times[n] = timed([program, "@amp.txt"], run, home)
            outputs[n] = os.path.join(run, "amp.TNO")
        base = counts[0]
        for n in counts:
            same = filecmp.cmp(outputs[base], outputs[n], shallow=False) if os.path.exists(outputs[n]) else False
            print(f"{n:3d} contexts  {times[n]:8.3f} s  speed-up {times[base] / times[n]:5.2f}"
                  f"  output {'identical' if same else 'DIFFERENT'}")
        if shutil.which("ngspice"):
            ng = 0.0
            for k, text in enumerate(ngspice_decks(args.stop)):
                with open(os.path.join(folder, f"case{k}.cir"), "w") as f:
                    f.write(text)
                ng += timed(["ngspice", "-b", f"case{k}.cir"], folder, folder)
            print(f"ngspice {CASES} cases, one `ngspice -b` a case {ng:8.3f} s")


if __name__ == "__main__":
    main()

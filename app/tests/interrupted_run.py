#!/usr/bin/env python3
"""A batch run ended by a signal while it writes its outputs (SIGTERM, SIGINT,
a closed terminal's SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM) removes the
temporaries it was writing, leaves the earlier report and numeric output
whole and ends by the signal."""
import glob
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
failures = []
with tempfile.TemporaryDirectory() as d:
    with open(os.path.join(d, "long.cir"), "w") as f:
        f.write("long run\nV1 IN 0 SIN(0 1 1k)\nR1 IN OUT 1k\nC1 OUT 0 1u\n.TRAN 1u 1.2 0 1u\n.END\n")
    with open(os.path.join(d, "b.txt"), "w") as f:
        f.write("long.cir /T\n")
    env = dict(os.environ, HOME=d)
    command = [program, "@" + os.path.join(d, "b.txt")]
    first = subprocess.run(command, env=env, capture_output=True, timeout=60)
    if first.returncode != 0:
        sys.exit("the first run failed: " + first.stdout.decode() + first.stderr.decode())

    def read(name):
        with open(os.path.join(d, name), "rb") as f:
            return f.read()

    report, numbers = read("b.DOC"), read("long.TNO")

    def temporaries():
        return [p for p in glob.glob(os.path.join(d, "*.??????")) if not p.endswith(".cir")]

    def no_core_file():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGPIPE,
                signal.SIGALRM):
        run = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=no_core_file, cwd=d)
        # Both outputs are being written: interrupt now.
        deadline = time.monotonic() + 10
        while len(temporaries()) < 2 and time.monotonic() < deadline and run.poll() is None:
            time.sleep(0.01)
        if len(temporaries()) < 2:
            failures.append(f"{sig.name}: the run never wrote its temporaries")
        run.send_signal(sig)
        code = run.wait(timeout=30)
        if code != -sig:
            failures.append(f"{sig.name}: ended with {code}, not by the signal")
        left = temporaries()
        if left:
            failures.append(f"{sig.name}: temporaries left: {left}")
            for p in left:
                os.remove(p)
        if read("b.DOC") != report:
            failures.append(f"{sig.name}: the earlier report changed")
        if read("long.TNO") != numbers:
            failures.append(f"{sig.name}: the earlier numeric output changed")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)

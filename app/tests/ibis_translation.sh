#!/bin/sh
# An IBIS file translated in batch, checked against the fixture's own maths
# (tools/tests/data/ibis/switching_fixture.py): the buffer's waveforms there
# solve its 20 ohm tables with Ku rising 0 -> 1 and Kd falling 1 -> 0 over
# 1 ns from 0.2 ns.
# - The switching coefficients the pre-simulation samples are that ramp
#   within 1 % (typ, both edges).
# - The golden buffer, triggered at t = 0 into its 50 ohm fixture, gives the
#   file's rising waveform within 3 % of its swing.
# - The standard library's own test circuit runs without errors.
set -e
program="$1"
fixtures="$2"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
. "$(dirname "$0")/batch_run.sh"
cp "$fixtures"/switching.ibs "$d"/
echo 'switching.ibs /PIN=A1 /GOLDEN /TYP /T' > "$d"/g.txt
(cd "$d" && HOME="$d" "$program" @g.txt >/dev/null 2>&1) || true
test -s "$d"/switching.lib || { cat "$d"/g.DOC; exit 1; }
cat > "$d"/edge.cir <<'DECK'
Golden buffer driving its rising-waveform fixture from the trigger at t = 0
.LIB switching.lib
V1 IN 0 DC 3
V2 EN 0 DC 0
V3 VDD 0 3.3
V4 VSS 0 0
X1 TRIG IN EN OUT VDD VSS BUF_TYP_LOWVFIX
.TRAN 1e-11 3e-9 0 1e-11
.PRINT TRAN V(OUT)
.END
DECK
echo 'edge.cir /T' > "$d"/b.txt
run_batch
rows "$d"/edge.TNO > "$d"/edge.rows
/usr/bin/python3 - "$d" <<'PY'
import re, sys
d = sys.argv[1]
lib = open(d + "/switching.lib").read().replace("\r", "")
ramp = lambda t: min(max((t - 0.2e-9) / 1e-9, 0.0), 1.0)
bad = False
for name, ref in (("VKUR", ramp), ("VKDR", lambda t: 1 - ramp(t)), ("VKUF", lambda t: 1 - ramp(t)), ("VKDF", ramp)):
    body = lib[lib.index(".SUBCKT BUF_TYP_" + name):lib.index(".ENDS BUF_TYP_" + name)]
    points = [(float(a), float(b)) for a, b in re.findall(r"\(([-0-9.e+]+),([-0-9.e+]+)\)", body)]
    error = max(abs(y - ref(x)) for x, y in points if x <= 3e-9)
    if len(points) < 100 or error > 0.01:
        print(f"{name}: {len(points)} samples, largest error {error}")
        bad = True
ibs = open(d + "/switching.ibs").read()
block = ibs[ibs.index("[Rising Waveform]"):]
rows = re.findall(r"^([0-9.]+)ns\s+([-0-9.]+)", block.split("[Rising Waveform]")[1], re.M)
wave = [(float(t) * 1e-9, float(v)) for t, v in rows]
swing = max(v for _, v in wave) - min(v for _, v in wave)
sim = [tuple(map(float, line.split())) for line in open(d + "/edge.rows")]
for t, v in wave:
    got = min(sim, key=lambda r: abs(r[0] - t))
    if abs(got[0] - t) > 1e-12 or abs(got[1] - v) > 0.03 * swing:
        print(f"at {t:g} s: {got[1]} V, the file gives {v} V")
        bad = True
sys.exit(1 if bad else 0)
PY
echo 'switching.ibs /PIN=A1 /STANDARD /TYP /T' > "$d"/b.txt
run_batch
grep -q '^\*\*\* TEST CIRCUIT FOR DRIVING THE BUFFER' "$d"/switching.lib

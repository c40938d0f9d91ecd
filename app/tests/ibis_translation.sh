#!/bin/sh
# An IBIS file translated in batch, checked against the fixture's own maths
# (tools/tests/data/ibis/switching_fixture.py): the buffer's waveforms there
# solve its 20 ohm tables with Ku rising 0 -> 1 and Kd falling 1 -> 0 over
# 1 ns from 0.2 ns.
# - The switching coefficients the pre-simulation samples are that ramp
#   within 1 % (typ, both edges).
# - The golden buffer, driven by a pulse into its 50 ohm fixture, gives the
#   file's rising and falling waveforms from the moments its trigger node
#   crosses 1 V (half Vinh), within 3 % of the swing.
# - The golden library's own test circuit for all three corners (six
#   instances, the last three printed) runs without errors: each printed
#   buffer follows its golden replay within 3 % of the swing and its DIFA
#   check stays 0 throughout.
# - The standard library's own test circuit runs without errors.
# - The translation's scratch files (the checker's report, the
#   pre-simulation's circuit) are gone from the temporary folder afterwards.
set -e
program="$1"
fixtures="$2"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
. "$(dirname "$0")/batch_run.sh"
cp "$fixtures"/switching.ibs "$d"/
echo 'switching.ibs /PIN=A1 /GOLDEN /TYP /T' > "$d"/g.txt
mkdir "$d"/tmp
(cd "$d" && HOME="$d" TMPDIR="$d"/tmp "$program" @g.txt >/dev/null 2>&1) || true
test -s "$d"/switching.lib || { cat "$d"/g.DOC; exit 1; }
left=$(find "$d"/tmp -name '$IBIS*')
test -z "$left" || { echo "scratch files left: $left"; exit 1; }
cat > "$d"/edge.cir <<'DECK'
Golden buffer driven by a pulse into its rising-waveform fixture
.LIB switching.lib
V1 IN 0 PULSE (0.72 2.2 1e-10 2e-10 2e-10 6e-9 1.2e-8)
V2 EN 0 DC 0
V3 VDD 0 3.3
V4 VSS 0 0
X1 TRIG IN EN OUT VDD VSS BUF_TYP_LOWVFIX
.TRAN 1e-11 1e-8 0 1e-11
.PRINT TRAN V(OUT) V(TRIG)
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
def waveform(keyword):
    block = ibs.split(keyword)[1]
    return [(float(t) * 1e-9, float(v)) for t, v in re.findall(r"^([0-9.]+)ns\s+([-0-9.]+)", block, re.M)]
sim = [tuple(map(float, line.split())) for line in open(d + "/edge.rows")]
def at(t, column):
    for a, b in zip(sim, sim[1:]):
        if a[0] <= t <= b[0]:
            return a[column] + (b[column] - a[column]) * (t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else a[column]
    return sim[-1][column]
def crossing(rising):
    for a, b in zip(sim, sim[1:]):
        if (a[2] < 1 <= b[2]) if rising else (a[2] >= 1 > b[2]):
            return a[0] + (b[0] - a[0]) * (1 - a[2]) / (b[2] - a[2])
    return None
for keyword, rising in (("[Rising Waveform]", True), ("[Falling Waveform]", False)):
    wave = waveform(keyword)
    swing = max(v for _, v in wave) - min(v for _, v in wave)
    start = crossing(rising)
    if start is None:
        print(keyword, "the trigger never crossed 1 V")
        bad = True
        continue
    for t, v in wave:
        got = at(start + t, 1)
        if abs(got - v) > 0.03 * swing:
            print(f"{keyword} at {t:g} s after the trigger: {got} V, the file gives {v} V")
            bad = True
sys.exit(1 if bad else 0)
PY
echo 'switching.ibs /PIN=A1 /GOLDEN /TYP /MIN /MAX /T' > "$d"/b.txt
run_batch
test "$(grep -c '^\.PRINT TRAN V(\[IN[345]\]) .* DIFA(' "$d"/switching.lib)" = 3
rows "$d"/switching.TNO > "$d"/golden.rows
/usr/bin/python3 - "$d"/golden.rows <<'PY'
import sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
bad = len(rows) < 100 or any(len(r) != 13 for r in rows)
for first in (1, 5, 9):  # IN, buffer, golden replay, DIFA of each instance
    swing = max(r[first + 1] for r in rows) - min(r[first + 1] for r in rows)
    worst = max(abs(r[first + 1] - r[first + 2]) for r in rows)
    if swing < 1 or worst > 0.03 * swing or any(r[first + 3] != 0 for r in rows):
        print(f"instance columns {first}: swing {swing}, largest difference {worst}")
        bad = True
sys.exit(1 if bad else 0)
PY
echo 'switching.ibs /PIN=A1 /STANDARD /TYP /T' > "$d"/b.txt
run_batch
grep -q '^\*\*\* TEST CIRCUIT FOR DRIVING THE BUFFER' "$d"/switching.lib

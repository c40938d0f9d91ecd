#!/bin/sh
# A "/PROBE" line of a batch: the probe data file of the run holds every
# state (save mode 2) whatever the probe settings say, with the circuit's
# three equations, and each saved point is the divider's solution by hand:
# V(1) follows the pulse (0 until 1m, a 1u ramp to 2 V), V(2) = 3/4 V(1)
# and the source's branch current -V(1) / 4k. The plot rows' curves are
# then replayed from the file without an error.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/div.cir <<'DECK'
divider probed in batch
V1 1 0 PULSE(0 2 1m 1u 1u 1 2)
R1 1 2 1k
R2 2 0 3k
.TRAN 0.5m 2m
.PRINT TRAN V(2) I(R1)
.END
DECK
printf 'div.cir /T /PROBE\n' > "$d"/b.txt
run_batch
grep -q 'Total Simulations[[:space:]]*1[[:space:]]*$' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
python3 - "$d"/div_cir.TSA <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[:4] == b'TSA\0', b[:4]
version = struct.unpack_from('<i', b, 4)[0]
mode, equations, case = struct.unpack_from('<3i', b, 0x18)
assert (version, mode, equations, case) == (0xa0000, 2, 3, 0), (hex(version), mode, equations, case)
at, points, top = 0x24, 0, 0
while at < len(b):
    size = struct.unpack_from('<i', b, at)[0]
    t, _, v1, v2, i = struct.unpack_from('<5d', b, at + 4)
    at += 4 + size
    points += 1
    want = 0 if t <= 1e-3 else min(2.0, 2.0 * (t - 1e-3) / 1e-6)
    for got, hand in ((v1, want), (v2, 0.75 * want), (i, -want / 4000)):
        assert abs(got - hand) <= 1e-9 * max(1, abs(hand) * 1e3), (t, got, hand)
    top = max(top, t)
assert at == len(b) and points > 10 and abs(top - 2e-3) < 1e-12, (at, len(b), points, top)
PY

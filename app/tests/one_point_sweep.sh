#!/bin/sh
# A linear AC sweep of one interval over a single frequency (.AC LIN 1 1 1)
# runs one point, and the numeric output prints it once: the row at 1 Hz of
# an RC low-pass (1k, 1u), |V(2)| = 1/sqrt(1 + (2 pi 1 Hz 1 ms)^2).
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
. "$(dirname "$0")/batch_run.sh"
cat > "$d"/one.cir <<'DECK'
One frequency
V1 1 0 AC 1
R1 1 2 1k
C1 2 0 1u
.AC LIN 1 1 1
.PRINT AC VM(2)
.END
DECK
echo 'one.cir /A' > "$d"/b.txt
run_batch
rows "$d"/one.ANO | awk '{ n++; f = $1; v = $2 }
  END {
    if (n != 1) { print n " rows, one expected"; exit 1 }
    want = 1 / sqrt(1 + (2 * 3.141592653589793 * 1e-3) ^ 2)
    if (f + 0 != 1 || (v - want) ^ 2 > 1e-10) { print "row " f " " v ", want 1 " want; exit 1 }
  }'

#!/bin/sh
# A SPICE current source's own current prints as the value it drives: a
# pulse of 2 mA from ground into node 1 through R1 and R2 (1k each) to
# ground, so at every row I(I1) = V(2) / 1k and the pulse's levels show
# (0 before 1 us, 2 mA from its top at 1.1 us).
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
. "$(dirname "$0")/batch_run.sh"
cat > "$d"/isrc.cir <<'DECK'
Current source current
I1 0 1 PULSE(0 2m 1u 0.1u 0.1u 5u 10u)
R1 1 2 1k
R2 2 0 1k
.TRAN 0.5u 4u
.PRINT TRAN I(I1) V(2)
.END
DECK
echo 'isrc.cir /T' > "$d"/b.txt
run_batch
rows "$d"/isrc.TNO | awk '{ n++; t = $1 + 0; i = $2 + 0; v = $3 + 0
    if ((i - v / 1000) ^ 2 > 1e-18) { print "row " t ": I(I1) " i ", V(2)/1k " v / 1000; bad = 1 }
    if (t < 0.9e-6 && i != 0) { print "row " t ": I(I1) " i " before the pulse"; bad = 1 }
    if (t > 1.2e-6 && (i - 2e-3) ^ 2 > 1e-18) { print "row " t ": I(I1) " i ", want 2m"; bad = 1 }
  }
  END { if (n < 5) { print n " rows"; exit 1 } if (bad) exit 1 }'

#!/bin/sh
# A SPICE current source's own current prints as the value it drives: a
# pulse of 2 mA from ground into node 1 through R1 and R2 (1k each) to
# ground, so at every row I(I1) = V(2) / 1k and the pulse's levels show
# (0 before 1 us, 2 mA from its top at 1.1 us); in an AC sweep its phasor,
# AC 1m 30, at every frequency.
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
cat > "$d"/iac.cir <<'DECK'
Current source phasor
I1 0 1 AC 1m 30
R1 1 0 1k
C1 1 0 1u
.AC LIN 3 100 200
.PRINT AC IM(I1) IP(I1)
.END
DECK
printf 'isrc.cir /T\niac.cir /A\n' > "$d"/b.txt
run_batch
rows "$d"/isrc.TNO | awk '{ n++; t = $1 + 0; i = $2 + 0; v = $3 + 0
    if ((i - v / 1000) ^ 2 > 1e-18) { print "row " t ": I(I1) " i ", V(2)/1k " v / 1000; bad = 1 }
    if (t < 0.9e-6 && i != 0) { print "row " t ": I(I1) " i " before the pulse"; bad = 1 }
    if (t > 1.2e-6 && (i - 2e-3) ^ 2 > 1e-18) { print "row " t ": I(I1) " i ", want 2m"; bad = 1 }
  }
  END { if (n < 5) { print n " rows"; exit 1 } if (bad) exit 1 }'
rows "$d"/iac.ANO | awk '{ n++
    if (($2 - 1e-3) ^ 2 > 1e-18 || ($3 - 30) ^ 2 > 1e-12) { print "row " $1 ": " $2 " at " $3 ", want 1m at 30"; bad = 1 }
  }
  END { if (n < 3) { print n " AC rows"; exit 1 } if (bad) exit 1 }'

#!/bin/sh
# An RC (1 ohm, 1 F) driven by a 0.1 s ramp from 0 to 1 V reaches, at the
# ramp's end, 10 (0.1 - 1 + exp(-0.1)) = 0.0483742 V. The ramp at the start
# of the run and the same ramp 1 s later are both integrated to that value
# within 1e-4 V (a fifth of a percent): the first points of a run, which no
# truncation test checks, are taken as short as the points after a corner.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
. "$(dirname "$0")/batch_run.sh"
cat > "$d"/ramp.cir <<'DECK'
RC ramps at the start and later
V1 1 0 PULSE(0 1 0 0.1 0.1 7)
R1 1 2 1
C1 2 0 1
V2 3 0 PULSE(0 1 1 0.1 0.1 7)
R2 3 4 1
C2 4 0 1
.TRAN 0.01 1.2 0 0.1
.PRINT TRAN V(2) V(4)
.END
DECK
echo 'ramp.cir /T' > "$d"/b.txt
run_batch
rows "$d"/ramp.TNO | awk -v exact=0.0483742 '
  function check(what, v) {
    if ((v - exact) ^ 2 > 1e-8) { print what ": " v ", exact " exact; bad = 1 }
  }
  $1 + 0 == 0.1 { check("V(2) at 0.1 s", $2); n++ }
  $1 + 0 == 1.1 { check("V(4) at 1.1 s", $3); n++ }
  END { if (n != 2) { print "rows at 0.1 s and 1.1 s missing"; exit 1 } exit bad }'

#!/bin/sh
# A stepped .define read in a printed expression takes each case's value:
# over a divider of 1k and RV, (V(2)*RV) is 0.5 * 1k = 500 in the first
# case and 0.75 * 3k = 2250 in the second (each case generates the circuit
# again, and its curves are compiled again with the case's definitions).
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
. "$(dirname "$0")/batch_run.sh"
cat > "$d"/step.cir <<'DECK'
Stepped define in a printed expression
.DEFINE RV 1k
V1 1 0 DC 1
R1 1 2 1k
R2 2 0 {RV}
.STEP PARAM RV LIST 1k 3k
.TRAN 1u 2u
.PRINT TRAN V(2) (V(2)*RV)
.END
DECK
echo 'step.cir /T' > "$d"/b.txt
run_batch
awk '/^Waveform Values/ { block++; next }
  block && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ {
    rv = block == 1 ? 1000 : 3000; want = block == 1 ? 500 : 2250
    n[block]++
    if (($3 - $2 * rv) ^ 2 > 1e-12 || ($3 - want) ^ 2 > 1e-12) { print "case " block ": " $0 ", want " want; bad = 1 }
  }
  END { if (block != 2 || n[1] < 2 || n[2] < 2) { print block " cases"; exit 1 } if (bad) exit 1 }' "$d"/step.TNO

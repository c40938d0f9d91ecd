#!/bin/sh
# Subcircuit instances named from the top level and their header defaults,
# against hand values (6 V into R1 + R2 dividers, R2 = 1k):
# - the current of a part inside an instance is named by its scoped name,
#   I(X6.R2), as its nodes are, V(X6.M);
# - a header default written as an expression reads the deck's .PARAM
#   (RX={A*1k} with A=5: 5k, V(O6) = 1, the middle node X6.M at 3.5 V,
#   I(X6.R2) = 1 mA) and the header's own earlier parameters
#   (RX={B*1k}: with the default B=5 5k, V(O7) = 1, I(X7.R1) = 1 mA; with
#   B=2 passed on the instance line 2k, V(O8) = 2, I(X8.R2) = 2 mA).
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/inst.cir <<'DECK'
Parts and header defaults of subcircuit instances
.PARAM A=5
V1 IN 0 DC 6
X6 IN O6 RR
X7 IN O7 RB
X8 IN O8 RB PARAMS: B=2
.SUBCKT RR IN OUT PARAMS: B=5 RX={A*1k}
R1 IN M {RX/2}
R3 M OUT {RX/2}
R2 OUT 0 1k
.ENDS
.SUBCKT RB IN OUT PARAMS: B=5 RX={B*1k}
R1 IN OUT {RX}
R2 OUT 0 1k
.ENDS
.TRAN 1u 4u
.PRINT TRAN V(O6) V(X6.M) I(X6.R2) V(O7) I(X7.R1) V(O8) I(X8.R2)
.END
DECK
echo 'inst.cir /T' > "$d"/b.txt
run_batch
rows "$d"/inst.TNO | awk '
  BEGIN { split("1 3.5 1e-3 1 1e-3 2 2e-3", want, " ") }
  { n++; for (c = 1; c <= 7; c++) { e = $(c + 1) - want[c]; if (e < 0) e = -e
      if (e > 1e-6 * want[c]) { print "row " n " column " c ": " $(c + 1) " (want " want[c] ")"; bad = 1; exit 1 } } }
  END { if (bad) exit 1; if (n < 2) { print "rows: " n; exit 1 } }'
echo "subcircuit instances: scoped part currents and header defaults as by hand"

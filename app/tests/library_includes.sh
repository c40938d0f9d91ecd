#!/bin/sh
# A deck's .LIB names a library that only .INCLUDEs the files holding its
# definitions (one directly, one through a further include): the batch run
# finds both subcircuits, and its values are those of a hand calculation
# (4 V into TWO's 3k over 1k: V(2) = 1 V; into THREE's 1k over 1k: V(3) =
# 2 V). Edited, the included file gives the next run its new definition
# (TWO now 1k: V(2) = 2 V), so the library's index follows its includes.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
printf '* the definitions stand in the files it includes\n.INCLUDE "two.inc"\n.INC mid.inc\n' > "$d"/one.lib
printf '.SUBCKT TWO A B\nR1 A B 3k\n.ENDS\n' > "$d"/two.inc
printf '* a further include\n.INCLUDE three.inc\n' > "$d"/mid.inc
printf '.SUBCKT THREE A B\nR1 A B 1k\n.ENDS\n' > "$d"/three.inc
cat > "$d"/deck.cir <<'DECK'
Subcircuits from a library's includes
V1 1 0 DC 4
X1 1 2 TWO
R2 2 0 1k
X2 1 3 THREE
R3 3 0 1k
.LIB one.lib
.TRAN 1u 4u
.PRINT TRAN V(2) V(3)
.END
DECK
echo 'deck.cir /T' > "$d"/b.txt
check() {
  rows "$d"/deck.TNO | awk -v v2="$1" -v v3="$2" '
    { n++; e2 = $2 - v2; e3 = $3 - v3; if (e2 < 0) e2 = -e2; if (e3 < 0) e3 = -e3
      if (e2 > 1e-6 || e3 > 1e-6) { print "row " n ": " $2 " " $3 " (want " v2 " " v3 ")"; bad = 1; exit 1 } }
    END { if (bad) exit 1; if (n < 2) { print "rows: " n; exit 1 } }'
}
run_batch
check 1 2
sleep 1
printf '.SUBCKT TWO A B\nR1 A B 1k\n.ENDS\n' > "$d"/two.inc
run_batch
check 2 2
echo "subcircuits found through a library's includes, as by hand"

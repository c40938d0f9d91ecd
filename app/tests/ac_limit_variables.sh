#!/bin/sh
# FMIN and FMAX in an AC run's expressions read the run's lower and upper
# frequency: 10 and 1000 Hz for ".AC DEC 1 10 1k", at every point, alone
# and inside an expression (2 x FMIN + V(1) = 21 with V(1) = 1).
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/limits.cir <<'DECK'
AC limits in expressions
V1 1 0 AC 1
R1 1 0 1k
.AC DEC 1 10 1k
.PRINT AC FMAX FMIN 2*FMIN+V(1)
.END
DECK
echo 'limits.cir /A' > "$d"/b.txt
run_batch
rows "$d"/limits.ANO | awk '
  { n++; if ($2 != 1000 || $3 != 10 || $4 != 21) { print "point " n ": " $0; bad = 1 } }
  END { if (n != 3) { print "points: " n; bad = 1 } exit bad }'

#!/bin/sh
# Runs the stepped example deck in batch and compares the operating point of
# every case (V(OUT), the capacitor's voltage) with a separate ngspice run of
# the same circuit at that case's values: within 0.5 % of the range of the
# values over the cases. The case order is nested, the last .STEP fastest.
# Exit 77 (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
examples="$2"
if ! command -v ngspice >/dev/null 2>&1; then
  if [ -n "$ORVX_REQUIRE_NGSPICE" ] && [ "$ORVX_REQUIRE_NGSPICE" != 0 ]; then
    echo "ngspice is required (ORVX_REQUIRE_NGSPICE) but cannot be run"; exit 1
  fi
  exit 77
fi
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cp "$examples"/stepped_divider.cir "$examples"/stepped.txt "$d"/
HOME="$d" "$program" @"$d"/stepped.txt >/dev/null
grep -q 'Total runs with Error/Warnings 0' "$d"/stepped.DOC || { cat "$d"/stepped.DOC; exit 1; }
# Ours: per "Stepping" title, the first "V" line of the capacitor's block.
awk '/^Stepping / { title = $0; taken = 0; next }
     $1 == "Instance:" && $2 == "C1" && !taken { want = 1; next }
     want && $1 == "V" { print title "|" $2; want = 0; taken = 1 }' "$d"/stepped_divider.TNO > "$d"/ours.txt
cat "$d"/ours.txt
[ "$(wc -l < "$d"/ours.txt)" -eq 4 ] || { echo "expected 4 cases"; exit 1; }
# ngspice: one operating point per case.
: > "$d"/theirs.txt
for rl in 1k 3k; do
  for rv in 1k 2k; do
    sed -e "s/^RL OUT 0 .*/RL OUT 0 $rl/" -e "s/^.PARAM RV=.*/.PARAM RV=$rv/" -e '/^.STEP/d' -e '/^.TRAN/d' \
      "$d"/stepped_divider.cir > "$d"/case.cir
    ngspice -b "$d"/case.cir 2>/dev/null | awk '$1 == "out" && NF == 2 { print $2; exit }' >> "$d"/theirs.txt
  done
done
cat "$d"/theirs.txt
# Titles name the case's values in order; values agree within 0.5 % of range.
expected="RL=1K RV=1K
RL=1K RV=2K
RL=3K RV=1K
RL=3K RV=2K"
titles=$(cut -d'|' -f1 "$d"/ours.txt | sed 's/^Stepping //')
[ "$titles" = "$expected" ] || { echo "case titles: $titles"; exit 1; }
cut -d'|' -f2 "$d"/ours.txt | paste -d' ' - "$d"/theirs.txt | awk '
  { a[NR] = $1 + 0; b[NR] = $2 + 0; if (NR == 1 || b[NR] < lo) lo = b[NR]; if (NR == 1 || b[NR] > hi) hi = b[NR] }
  END { tol = 0.005 * (hi - lo); bad = 0
        for (i = 1; i <= NR; i++) { e = a[i] - b[i]; if (e < 0) e = -e; if (e > tol) { print "case " i ": " a[i] " vs " b[i]; bad = 1 } }
        exit bad }'

#!/bin/sh
# Runs the nested DC sweep example in batch (/D) and compares the printed
# rows of its numeric output with ngspice's .DC of the same deck: for every
# value of the outer source one table with a row per sweep point, and at
# every ngspice point our table (linearly interpolated between its rows)
# within 0.5% of that branch's range of each printed quantity. Exit 77 (skipped) without ngspice unless
# ORVX_REQUIRE_NGSPICE is set.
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
cp "$examples"/dc_nested.cir "$d"/
echo 'dc_nested.cir /D' > "$d"/batch.txt
(cd "$d" && HOME="$d" "$program" @batch.txt >/dev/null)
grep -q 'Total runs with Error/Warnings 0' "$d"/batch.DOC || { cat "$d"/batch.DOC; exit 1; }
# Ours: "branch x V(A) V(OUT) V(C) I(V1)", one table per value of V2.
awk '/^Waveform Values/ { branch++; on = 1; next }
     on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print branch - 1, $0 }' "$d"/dc_nested.DNO > "$d"/ours.txt
# ngspice prints the voltages and the source's current in two tables of the
# same points (V2 outermost: 51 points per branch).
sed 's/^\.END/.WIDTH OUT=200\n.END/' "$d"/dc_nested.cir > "$d"/ng.cir
(cd "$d" && ngspice -b ng.cir > ng.txt 2>/dev/null)
awk '$1 ~ /^[0-9]+$/ && NF == 5 { v[$1] = $2 " " $3 " " $4 " " $5 }
     $1 ~ /^[0-9]+$/ && NF == 3 { i[$1] = $3 }
     END { for (k = 0; k in v; k++) print int(k / 51), v[k], i[k] }' "$d"/ng.txt > "$d"/theirs.txt
[ "$(wc -l < "$d"/theirs.txt)" -eq 204 ] || { echo "ngspice rows: $(wc -l < "$d"/theirs.txt)"; exit 1; }
awk 'NR == FNR { n = ++count[$1]; x[$1, n] = $2; for (c = 1; c <= 4; c++) y[$1, n, c] = $(c + 2); next }
     { b = $1; m = ++points[b]; tx[b, m] = $2
       for (c = 1; c <= 4; c++) {
         ty[b, m, c] = $(c + 2)
         if (m == 1 || $(c + 2) > hi[b, c]) hi[b, c] = $(c + 2)
         if (m == 1 || $(c + 2) < lo[b, c]) lo[b, c] = $(c + 2) } }
     END {
       for (b = 0; b < 4; b++) {
         # The printed rows are the points of the sweep.
         if (count[b] != 51) { print "branch " b ": " count[b] " rows of ours"; exit 1 }
         if (x[b, 1] != 0 || x[b, count[b]] != 5) { print "branch " b " spans " x[b, 1] " .. " x[b, count[b]]; exit 1 }
       }
       if (count[4] != "") { print "more than 4 branches"; exit 1 }
       for (b = 0; b < 4; b++)
         for (m = 1; m <= points[b]; m++) {
           t = tx[b, m]; k = 1
           while (k < count[b] - 1 && x[b, k + 1] < t) k++
           f = (t - x[b, k]) / (x[b, k + 1] - x[b, k])
           for (c = 1; c <= 4; c++) {
             ours = y[b, k, c] + f * (y[b, k + 1, c] - y[b, k, c])
             e = ours - ty[b, m, c]; if (e < 0) e = -e
             r = e / (hi[b, c] - lo[b, c]); if (r > worst) worst = r
             if (r > 0.005) { print "V2 branch " b " at V1=" t " column " c ": " ours " vs " ty[b, m, c]; exit 1 }
           }
         }
       printf "DC sweep: 4 branches, 204 ngspice points, worst %.3g of the range\n", worst
     }' "$d"/ours.txt "$d"/theirs.txt

#!/bin/sh
# Runs the nested DC sweep example in batch (/D) and compares the printed
# rows of its numeric output with ngspice's .DC of the same deck: for every
# value of the outer source one table with a row per sweep point, and at
# every ngspice point our table (linearly interpolated between its rows)
# within what a converged point may be off (RELTOL of the value plus VNTOL,
# or ABSTOL for a current) and the printed digits. Then a part
# swept inside a swept temperature (against ngspice), a swept .PARAM and a
# list sweep (against hand values), and a diode's series resistance swept
# from 0 (against ngspice's operating point at each value). Exit 77
# (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
examples="$2"
. "$(dirname "$0")/ngspice_env.sh"
cp "$examples"/dc_nested.cir "$d"/
echo 'dc_nested.cir /D' > "$d"/batch.txt
(cd "$d" && HOME="$d" "$program" @batch.txt >/dev/null)
grep -q 'Total runs with Error/Warnings 0' "$d"/batch.DOC || { cat "$d"/batch.DOC; exit 1; }
# The X column is headed by the swept source as V(V1); each table by its V2
# value.
grep -q '^ *V(V1) *V(A) *V(OUT) *V(C) *I(V1) *$' "$d"/dc_nested.DNO || { echo "no V(V1) heading"; exit 1; }
for v in 0 1 2 3; do grep -q "^\*\*\* *V2=$v *\*\*\*\$" "$d"/dc_nested.DNO || { echo "no branch title V2=$v"; exit 1; }; done
# Ours: "branch x V(A) V(OUT) V(C) I(V1)", one table per value of V2.
awk '/^Waveform Values/ { branch++; on = 1; next }
     on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print branch - 1, $0 }' "$d"/dc_nested.DNO > "$d"/ours.txt
# ngspice prints the voltages and the source's current in two tables of the
# same points (V2 outermost: 51 points per branch).
sed 's/^\.END/.WIDTH OUT=200\n.END/' "$d"/dc_nested.cir > "$d"/ng.cir
(cd "$d" && ngspice -b ng.cir < /dev/null > ng.txt 2>/dev/null)
awk '$1 ~ /^[0-9]+$/ && NF == 5 { v[$1] = $2 " " $3 " " $4 " " $5 }
     $1 ~ /^[0-9]+$/ && NF == 3 { i[$1] = $3 }
     END { for (k = 0; k in v; k++) print int(k / 51), v[k], i[k] }' "$d"/ng.txt > "$d"/theirs.txt
[ "$(wc -l < "$d"/theirs.txt)" -eq 204 ] || { echo "ngspice rows: $(wc -l < "$d"/theirs.txt)"; exit 1; }
awk 'function half(s,  m, e) { e = 0; if (match(s, /[eE][-+]?[0-9]+$/)) { e = substr(s, RSTART + 1) + 0; s = substr(s, 1, RSTART - 1) }
       m = index(s, "."); return 0.5 * 10 ^ (e - (m ? length(s) - m : 0)) }
     NR == FNR { n = ++count[$1]; x[$1, n] = $2; for (c = 1; c <= 4; c++) y[$1, n, c] = $(c + 2); next }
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
             # A converged point: RELTOL of the value plus VNTOL (ABSTOL
             # for the current, column 4), and the printed digits.
             want = ty[b, m, c] < 0 ? -ty[b, m, c] : ty[b, m, c]
             tol = 1e-3 * want + (c == 4 ? 1e-12 : 1e-6) + half(y[b, k, c]) + half(ty[b, m, c])
             r = e / tol; if (r > worst) worst = r
             if (r > 1) { print "V2 branch " b " at V1=" t " column " c ": " ours " vs " ty[b, m, c]; exit 1 }
           }
         }
       printf "DC sweep: 4 branches, 204 ngspice points, worst %.3g of the tolerance\n", worst
     }' "$d"/ours.txt "$d"/theirs.txt
# A part swept inside a swept temperature, against ngspice; a swept .PARAM
# (the circuit generated again for each value) against the hand values
# V(OUT) = 2 * 1k / (RV + 1k).
cat > "$d"/part.cir <<'DECK'
A resistor swept at two temperatures
V1 IN 0 DC 2
R1 IN OUT 1k TC=0.01
R2 OUT 0 1k
.DC R2 1k 5k 1k TEMP 27 77 50
.PRINT DC V(OUT)
.END
DECK
cat > "$d"/param.cir <<'DECK'
A swept parameter
.PARAM RV=1k
V1 IN 0 DC 2
R1 IN OUT {RV}
R2 OUT 0 1k
.DC PARAM RV 1k 5k 1k
.PRINT DC V(OUT) I(R1)
.END
DECK
cat > "$d"/rs.cir <<'DECK'
A diode's series resistance swept from 0 (the diode then needs its inner node)
V1 1 0 DC 1
R1 1 2 10
D1 2 0 DMOD
.MODEL DMOD D(IS=1e-14)
.DC D DMOD(RS) 0 100 50
.PRINT DC V(2) I(R1)
.END
DECK
cat > "$d"/list.cir <<'DECK'
A list sweep: its rows are the listed values in their order
V1 1 0 DC 1
R1 1 2 1k
R2 2 0 1k
.DC V1 LIST 5 1 3
.PRINT DC V(2)
.END
DECK
printf 'part.cir /D\nparam.cir /D\nlist.cir /D\nrs.cir /D\n' > "$d"/batch2.txt
(cd "$d" && HOME="$d" "$program" @batch2.txt >/dev/null)
grep -q 'Total runs with Error/Warnings 0' "$d"/batch2.DOC || { cat "$d"/batch2.DOC; exit 1; }
# The swept parameter generates its circuit again for every value: a
# missing default library is still noted once.
[ "$(grep -c 'Tried Paths:' "$d"/batch2.DOC)" -le 4 ] || { echo "library note repeated:"; cat "$d"/batch2.DOC; exit 1; }
for t in 27 77; do grep -q "^\*\*\* *TEMP=$t *\*\*\*\$" "$d"/part.DNO || { echo "no branch title TEMP=$t"; exit 1; }; done
(cd "$d" && ngspice -b part.cir < /dev/null > part_ng.txt 2>/dev/null)
awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print $1, $2 }' "$d"/part.DNO > "$d"/part_ours.txt
awk '$1 ~ /^[0-9]+$/ && NF == 3 { print $2, $3 }' "$d"/part_ng.txt > "$d"/part_theirs.txt
paste "$d"/part_ours.txt "$d"/part_theirs.txt | awk '
  { n++; x[n] = $1; a[n] = $2; tx[n] = $3; b[n] = $4; if (n == 1 || $4 > hi) hi = $4; if (n == 1 || $4 < lo) lo = $4 }
  END {
    if (n != 10) { print "part sweep rows: " n; exit 1 }
    for (i = 1; i <= n; i++) {
      e = a[i] - b[i]; if (e < 0) e = -e
      if (x[i] != tx[i] || e > 1e-3 * (b[i] < 0 ? -b[i] : b[i]) + 1e-6 + 1e-5 * (b[i] < 0 ? -b[i] : b[i])) { print "part sweep row " i ": " x[i] " " a[i] " vs " tx[i] " " b[i]; exit 1 }
    }
    print "part and temperature: 10 rows within RELTOL + VNTOL and the printed digits"
  }'
# The circuit made again for each value: its resistor's current is that
# of the new circuit, 2 V / (RV + 1k).
awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print $1, $2, $3 }' "$d"/param.DNO | awk '
  { n++; want = 2 * 1000 / ($1 + 1000); e = $2 - want; if (e < 0) e = -e
    i = $3 - 2 / ($1 + 1000); if (i < 0) i = -i
    if ($1 != 1000 * n || e > 1e-5 || i > 1e-8) { print "parameter row " n ": " $0 " vs " want; bad = 1; exit 1 } }
  END { if (bad) exit 1; if (n != 5) { print "parameter rows: " n; exit 1 }; print "parameter: 5 rows at the hand values" }'
grep -q '^ *RV *V(OUT) *I(R1) *$' "$d"/param.DNO || { echo "no RV heading"; exit 1; }
rows=$(awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { printf "%g:%g ", $1, $2 }' "$d"/list.DNO)
[ "$rows" = "5:2.5 1:0.5 3:1.5 " ] || { echo "list rows: $rows"; exit 1; }
echo "list: the listed points in their order"
# The swept series resistance against ngspice's operating point of the
# same circuit at each value (its .DC cannot sweep a model parameter). Its
# Boltzmann constant and charge differ slightly from ours: its N is scaled
# to the same N kT/q.
n=$(awk 'BEGIN { printf "%.17g", (1.3806226e-23 / 1.6021918e-19) / (1.38064852e-23 / 1.6021766208e-19) }')
for rs in 0 50 100; do
  sed -e "s/IS=1e-14)/IS=1e-14 RS=$rs N=$n)/" -e '/^\.DC/d' -e '/^\.PRINT/d' \
    -e 's/^\.END$/.control\nop\nprint v(2) i(v1)\n.endc\n.END/' "$d"/rs.cir > "$d"/rs_$rs.cir
  (cd "$d" && ngspice -b rs_$rs.cir < /dev/null 2>/dev/null) |
    awk -v rs=$rs '$1 == "v(2)" { v = $3 } $1 == "i(v1)" { i = $3 } END { print rs, v, -i }'
done > "$d"/rs_theirs.txt
awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print $1 + 0, $2, $3 }' "$d"/rs.DNO |
  paste - "$d"/rs_theirs.txt | awk '
  { n++; if ($1 != $4) { print "RS row " n ": " $0; exit 1 }
    for (c = 2; c <= 3; c++) { r = ($c - $(c + 3)) / $(c + 3); if (r < 0) r = -r; if (r > worst) worst = r }
    if (worst > 1e-4) { print "RS row " n ": " $0; exit 1 } }
  END { if (n != 3) { print "RS rows: " n; exit 1 }; printf "model parameter RS 0..100: 3 rows, worst %.3g relative\n", worst }'

#!/bin/sh
# TEMP and TEMPER in part and model values read the run temperature in
# degrees Celsius. In a DC sweep of TEMP a resistor {1000+TEMPER} and a
# model's IS={1e-12*TEMPER} follow every temperature: the sweep agrees with
# ngspice's on the same deck (RELTOL of each value plus ABSTOL, as
# compare_rows.py says: the diode's thermal voltage differs by the two
# programs' physical constants, a few parts in a million). The issue's deck,
# written with TEMP (which ngspice does not read), gives the hand currents
# 5 V / (1000 + T) and the TEMPER deck's diode currents. A diode's instance
# area {TEMP/27} is read once, when the circuit is generated, at the
# sweep's first temperature (10 degrees; a .TEMP list's first, 55): the
# report says so, and the sweep agrees with ngspice's of the deck that
# states that area; in a run of one temperature nothing is reported.
# Exit 77 (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
cat > "$d"/temper.cir <<'DECK'
temperature in values
v1 1 0 dc 5
r1 1 0 {1000+TEMPER}
.model dt d is={1e-12*TEMPER}
v2 2 0 dc 5
r2 2 3 5k
dt 3 4 dt
vt 4 0 0
.DC TEMP 10 100 45
.PRINT DC I(V1) I(VT)
.END
DECK
sed 's/TEMPER/TEMP/g' "$d"/temper.cir > "$d"/temp.cir
cat > "$d"/area.cir <<'DECK'
instance area from the temperature
.model dmod d is=1e-14
v2 2 0 dc 5
r2 2 3 5k
d1 3 4 dmod area={TEMP/27}
vt 4 0 0
.DC TEMP 10 100 45
.PRINT DC I(VT)
.END
DECK
sed 's|{TEMP/27}|0.37037037037037035|' "$d"/area.cir > "$d"/area_ng.cir
sed 's/^\.DC .*/.OP/; /^\.PRINT/d' "$d"/area.cir > "$d"/area_op.cir
sed 's/^\.DC .*/.TEMP 55 10 100\n.OP/; /^\.PRINT/d' "$d"/area.cir > "$d"/area_list.cir
printf 'temper.cir /D\ntemp.cir /D\narea.cir /D\n' > "$d"/b.txt
printf 'area_op.cir /T\n' > "$d"/op.txt
printf 'area_list.cir /T\n' > "$d"/list.txt
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @b.txt >/dev/null) || true
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @op.txt >/dev/null) || { cat "$d"/op.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 1' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
grep -q 'Decks run                      3' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
grep -q 'Warning The instance value {TEMP/27} reads TEMP once, when the circuit is generated, at 10 degrees' \
  "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
grep -A1 '^Warning The instance value' "$d"/b.DOC | grep -q 'Part:.D1' ||
  { echo "the warning names no part D1"; cat "$d"/b.DOC; exit 1; }
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @list.txt >/dev/null) || { cat "$d"/list.DOC; exit 1; }
grep -q 'reads TEMP once, when the circuit is generated, at 55 degrees' "$d"/list.DOC ||
  { echo "a list's first temperature"; cat "$d"/list.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/op.DOC || { echo "one temperature: nothing to report"; cat "$d"/op.DOC; exit 1; }
# ngspice's rows: the tables a wide print splits into are joined by index.
rows() {
  awk -F'\t' '$1 ~ /^[0-9]+$/ && NF >= 3 {
      i = $1 + 0; if (!(i in row)) { row[i] = $2; if (i > n) n = i }
      for (k = 3; k <= NF; k++) if ($k != "") row[i] = row[i] " " $k }
    END { for (i = 0; i <= n; i++) if (i in row) print row[i] }' "$1"
}
for deck in temper area_ng; do
  (cd "$d" && ngspice -b $deck.cir > $deck.ng.txt 2>/dev/null) || true
  rows "$d"/$deck.ng.txt > "$d"/$deck.rows
done
compare="$(dirname "$0")/compare_rows.py"
python3 "$compare" "TEMPER sweep" dc "$d"/temper.DNO "$d"/temper.rows
python3 "$compare" "area read once" dc "$d"/area.DNO "$d"/area_ng.rows
# The TEMP deck: I(V1) = -5 / (1000 + T) by hand, I(VT) as TEMPER's.
ours() { awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print }' "$1"; }
ours "$d"/temper.DNO > "$d"/temper.ours
ours "$d"/temp.DNO | awk 'NR == FNR { vt[FNR] = $3; next }
  { n++; want = -5 / (1000 + $1); e = $2 - want; if (e < 0) e = -e
    printf "TEMP %s: I(V1) %s (hand %.6g), I(VT) %s (TEMPER %s)\n", $1, $2, want, $3, vt[FNR]
    if (e > 1e-6 * -want || $3 != vt[FNR]) bad = 1 }
  END { exit bad || n != 3 }' "$d"/temper.ours -

#!/bin/sh
# Capacitors, inductors and resistors whose value is an expression take
# that value in an AC sweep, a node voltage in it read at the operating
# point (a capacitor of TEMP or of a node voltage stamped 1 F, and the RC
# corner fell from 5.9 kHz to 0.16 mHz; V(1) read a part of another
# unknown of the sweep's complex solution). Each RC, RL or divider is
# compared with ngspice's sweep: the .PARAM deck as written; the others
# against the deck that states the value the expression has here (TEMP is
# 27 degrees; V(1) is 1 V at the operating point), since ngspice reads no
# TEMP and makes a value of a node voltage a behavioural source that its
# AC sweep linearises (a capacitor's charge it leaves open). Exit 77
# (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
# deck NAME PART VALUE: a 1 kOhm source resistance into the part.
deck() {
  printf '%s\n.param cval=13.5n\nV1 1 0 DC 1 AC 1\nR1 1 2 1k\n%s 2 0 %s\n.AC DEC 1 1 1MEG\n.PRINT AC VDB(2) VP(2)\n.END\n' \
    "$1" "$2" "$3" > "$d/$1.cir"
}
cases='cparam C1 {2*cval} {2*cval}
ctemp C1 {1n*TEMP} 27n
cvolt C1 {27n+0*V(1)} 27n
cbias C1 {18n*(1+0.5*V(1))} 27n
ltemp L1 {1m*TEMP/27} 1m
lbias L1 {0.5m*(1+V(1))} 1m
rbias R2 {500*(1+V(1))} 1k'
echo "$cases" | while read -r name part value stated; do
  deck "$name" "$part" "$value"
  deck "${name}_ng" "$part" "$stated"
  echo "$name.cir /A"
done > "$d"/b.txt
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @b.txt >/dev/null) || { cat "$d"/b.DOC; exit 1; }
grep -q 'Decks run                      7' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
theirs() {
  awk -F'\t' '$1 ~ /^[0-9]+$/ && NF >= 3 {
      i = $1 + 0; if (!(i in row)) { row[i] = $2; if (i > n) n = i }
      for (k = 3; k <= NF; k++) if ($k != "") row[i] = row[i] " " $k }
    END { for (i = 0; i <= n; i++) if (i in row) print row[i] }' "$1"
}
compare="$(dirname "$0")/compare_rows.py"
echo "$cases" | while read -r name part value stated; do
  (cd "$d" && ngspice -b "${name}_ng.cir" > "$name.ng.txt" 2>/dev/null) || true
  theirs "$d/$name.ng.txt" > "$d/$name.rows"
  python3 "$compare" "$part = $value" ac "$d/$name.ANO" "$d/$name.rows" --radians || exit 1
done

#!/bin/sh
# Runs the stepped example decks in batch and compares the operating point of
# every case with a separate ngspice run of the same circuit at that case's
# values (ngspice has no .STEP: each case is written out as its own deck):
# within 1e-6 relative + 1 uV and the printed digits. The divider
# steps a part and a .PARAM (nested, the last .STEP fastest; V(OUT) is the
# capacitor's voltage), the other deck the temperature (V(OUT) is R2's).
# Exit 77 (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
examples="$2"
. "$(dirname "$0")/ngspice_env.sh"
cp "$examples"/stepped_divider.cir "$examples"/stepped_temperature.cir "$examples"/stepped.txt "$d"/
HOME="$d" "$program" @"$d"/stepped.txt >/dev/null
grep -q 'Total runs with Error/Warnings 0' "$d"/stepped.DOC || { cat "$d"/stepped.DOC; exit 1; }
# Ours: per "Stepping" title, the first "V" line of the instance's block
# (column 2 for the first instance of the block, 3 for the second). A title
# names values ("Stepping RL=1K RV=1K"); the "Stepping is Nested" line of
# the limits is none.
ours() {
  awk -v inst="$2" -v col="$3" '/^Stepping [^ =]+=/ { title = $0; taken = 0; next }
       $1 == "Instance:" && $2 == inst && !taken { want = 1; next }
       want && $1 == "V" { print title "|" $col; want = 0; taken = 1 }' "$1"
}
# Values agree within the operating-point tolerance (1e-6 relative + 1 uV)
# and half a unit of the last digit each prints.
compare() {
  cut -d'|' -f2 "$1" | paste -d' ' - "$2" | awk '
    function half(s,  m, e) { e = 0; if (match(s, /[eE][-+]?[0-9]+$/)) { e = substr(s, RSTART + 1) + 0; s = substr(s, 1, RSTART - 1) }
      m = index(s, "."); return 0.5 * 10 ^ (e - (m ? length(s) - m : 0)) }
    { a = $1 + 0; b = $2 + 0; tol = 1e-6 * (b < 0 ? -b : b) + 1e-6 + half($1) + half($2)
      e = a - b; if (e < 0) e = -e; if (e > tol) { print "case " NR ": " $1 " vs " $2; bad = 1 } }
    END { exit bad }'
}
ngspice_out() {
  ngspice -b "$1" 2>/dev/null | awk '$1 == "out" && NF == 2 { print $2; exit }'
}
ours "$d"/stepped_divider.TNO C1 2 > "$d"/ours.txt
cat "$d"/ours.txt
[ "$(wc -l < "$d"/ours.txt)" -eq 4 ] || { echo "expected 4 cases"; exit 1; }
# ngspice: one operating point per case.
: > "$d"/theirs.txt
for rl in 1k 3k; do
  for rv in 1k 2k; do
    sed -e "s/^RL OUT 0 .*/RL OUT 0 $rl/" -e "s/^.PARAM RV=.*/.PARAM RV=$rv/" -e '/^.STEP/d' -e '/^.TRAN/d' \
      "$d"/stepped_divider.cir > "$d"/case.cir
    ngspice_out "$d"/case.cir >> "$d"/theirs.txt
  done
done
cat "$d"/theirs.txt
# Titles name the case's values in order; values agree.
expected="RL=1K RV=1K
RL=1K RV=2K
RL=3K RV=1K
RL=3K RV=2K"
titles=$(cut -d'|' -f1 "$d"/ours.txt | sed 's/^Stepping //')
[ "$titles" = "$expected" ] || { echo "case titles: $titles"; exit 1; }
compare "$d"/ours.txt "$d"/theirs.txt
# The temperature deck: R2's voltage at 27, 77 and 127 degrees.
ours "$d"/stepped_temperature.TNO R1 3 > "$d"/ours_t.txt
cat "$d"/ours_t.txt
: > "$d"/theirs_t.txt
for t in 27 77 127; do
  grep -q "^Stepping TEMP=$t\$" "$d"/stepped_temperature.TNO || { echo "no case at $t degrees"; exit 1; }
  sed -e "s/^.STEP.*/.TEMP $t/" -e '/^.TRAN/d' "$d"/stepped_temperature.cir > "$d"/case.cir
  ngspice_out "$d"/case.cir >> "$d"/theirs_t.txt
done
cat "$d"/theirs_t.txt
[ "$(wc -l < "$d"/ours_t.txt)" -eq 3 ] || { echo "expected 3 cases"; exit 1; }
compare "$d"/ours_t.txt "$d"/theirs_t.txt

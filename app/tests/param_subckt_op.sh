#!/bin/sh
# Runs the divider deck whose subcircuit defines a local .PARAM from its
# passed parameter (X1: R2 = 2 x 3 kOhm beside a 2 kOhm load, V(MID) = 1 V by
# hand; X2 with the default RT = 1 kOhm, V(MID2) = 1.5 V) and compares the
# operating point with ngspice on the same deck: V(MID) through the load RL
# and X1's R2, V(IN)-V(MID) through X1's R1, V(MID2) through RL2, within
# 1e-6 relative + 1 uV. Exit 77 (skipped) without ngspice
# unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
deck="$2"
. "$(dirname "$0")/ngspice_env.sh"
cp "$deck" "$d"/deck.cir
echo "deck.cir /T" > "$d"/b.txt
HOME="$d" "$program" @"$d"/b.txt >/dev/null
grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
ours() {
  awk -v inst="$1" '$1 == "Instance:" { col = 0; for (k = 2; k <= NF; ++k) if ($k == inst) col = k; next }
                    col && $1 == "V" { print $col; exit }' "$d"/deck.TNO
}
ngspice -b "$d"/deck.cir > "$d"/ng.txt 2>/dev/null || true
theirs() {
  awk -v node="$1" '$1 == node && NF == 2 { print $2; exit }' "$d"/ng.txt
}
vl=$(ours RL); v2=$(ours X1.R2); v1=$(ours X1.R1); vl2=$(ours RL2)
nmid=$(theirs mid); nin=$(theirs in); nmid2=$(theirs mid2)
echo "V(MID) ours=$vl,$v2 ngspice=$nmid; V(IN)-V(MID) ours=$v1 ngspice=$nin-$nmid; V(MID2) ours=$vl2 ngspice=$nmid2"
[ -n "$vl" ] && [ -n "$v2" ] && [ -n "$v1" ] && [ -n "$vl2" ] && [ -n "$nmid" ] && [ -n "$nin" ] && [ -n "$nmid2" ] ||
  { echo "missing value"; exit 1; }
awk -v a="$vl" -v b="$v2" -v c="$v1" -v m="$nmid" -v e="$nin" -v f="$vl2" -v g="$nmid2" 'function ok(x, y) { d = x - y; if (d < 0) d = -d; n = y < 0 ? -y : y; return d <= 1e-6 * n + 1e-6 }
  BEGIN { exit !(ok(a, m) && ok(b, m) && ok(c, e - m) && ok(f, g)) }'

#!/bin/sh
# Runs the example batch with the built program and compares the operating
# point of the RC deck (the capacitor's voltage, i.e. V(OUT), and the
# resistor's voltage V(IN)-V(OUT); 0.75 V and 0.25 V by hand) with ngspice on the same deck: within
# 1e-6 relative + 1 uV. Exit 77 (skipped) without ngspice unless
# ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
examples="$2"
. "$(dirname "$0")/ngspice_env.sh"
cp "$examples"/*.cir "$examples"/batch.txt "$d"/
HOME="$d" "$program" @"$d"/batch.txt >/dev/null
# Our value: the "V" line of an instance's operating-point block.
ours() {
  awk -v inst="$1" '$1 == "Instance:" && $2 == inst { found = 1; next }
                    found && $1 == "V" { print $2; exit }' "$d"/rc_lowpass.TNO
}
# ngspice's node voltage from its operating-point table.
ngspice -b "$d"/rc_lowpass.cir > "$d"/ng.txt 2>/dev/null || true
theirs() {
  awk -v node="$1" '$1 == node && NF == 2 { print $2; exit }' "$d"/ng.txt
}
vout=$(ours C1); vr=$(ours R1)
nout=$(theirs out); nin=$(theirs in)
echo "V(OUT) ours=$vout ngspice=$nout; V(IN)-V(OUT) ours=$vr ngspice=$nin-$nout"
[ -n "$vout" ] && [ -n "$vr" ] && [ -n "$nout" ] && [ -n "$nin" ] || { echo "missing value"; exit 1; }
awk -v a="$vout" -v b="$nout" -v c="$vr" -v e="$nin" 'function ok(x, y) { d = x - y; if (d < 0) d = -d; m = y < 0 ? -y : y; return d <= 1e-6 * m + 1e-6 }
  BEGIN { exit !(ok(a, b) && ok(c, e - b)) }'

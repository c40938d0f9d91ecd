#!/bin/sh
# The bulk junctions of level-1 and level-3 MOSFETs (channel off, no diode
# current) driven from zero into forward bias by a voltage ramp: the current
# is the junction capacitance times the ramp's slope, and above FC x PB the
# capacitance is the linear continuation of the depletion law. The forward
# threshold and its coefficients came from FC x PB in place of FC (the
# threshold fell to FC x PB^2 and the forward capacitance at 0.56 V was 5 %
# low). Our currents agree with ngspice's converged run (interpolated at
# our print times) within 0.1 % plus 1 pA at every printed time.
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
set -e
cat > "$d"/body.txt <<'DECK'
VD1 D1 0 PWL(0 0 1U -0.7)
M1 D1 0 0 0 N1 W=10U L=10U
VS2 S2 0 PWL(0 0 1U -0.55)
M2 0 0 S2 0 N3 W=10U L=10U
.MODEL N1 NMOS(LEVEL=1 VTO=10 KP=1E-9 IS=1E-30 CBD=50P)
.MODEL N3 NMOS(LEVEL=3 VTO=10 KP=1E-9 IS=1E-30 CBS=20P PB=0.6 FC=0.3 MJ=0.4)
.TRAN 10N 1U 0 10N
.PRINT TRAN I(VD1) I(VS2)
.END
DECK
{ echo "forward-biased bulk junctions"; cat "$d"/body.txt; } > "$d"/junction.cir
{ echo "forward-biased bulk junctions"; echo ".OPTIONS INTERP"; cat "$d"/body.txt; } | converged_deck > "$d"/junction_ng.cir
echo "junction.cir /T" > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null)
awk '/^Waveform Values/ { on = 1; next } on && NF == 3 && $1 ~ /^[0-9]/ { print $1 + 0, $2, $3 }' \
  "$d"/junction.TNO > "$d"/ours.txt
(cd "$d" && ngspice -b junction_ng.cir 2>/dev/null) | awk 'NF == 4 && $1 ~ /^[0-9]+$/ { print $2 + 0, $3, $4 }' \
  > "$d"/theirs.txt
awk 'NR == FNR { a[$1] = $2; b[$1] = $3; next }
  ($1 in a) { n++
    for (k = 2; k <= 3; k++) { ng = (k == 2 ? a[$1] : b[$1]); e = $k - ng; if (e < 0) e = -e
      lim = 1e-3 * (ng < 0 ? -ng : ng) + 1e-12; if (e / lim > worst) worst = e / lim
      if (e > lim) { print "t=" $1 " column " k - 1 ": " $k " vs " ng; bad = 1 } } }
  END { if (n < 90) { print "rows compared: " n; exit 1 }
        printf "forward junction currents: worst %.3g of the tolerance\n", worst; exit bad }' \
  "$d"/theirs.txt "$d"/ours.txt

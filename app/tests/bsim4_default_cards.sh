#!/bin/sh
# The default BSIM4 cards (version 4.7, nothing else given) against ngspice
# for the same deck: the drain currents of an N-channel device in
# saturation (VD = 1.8 V) and in the linear region (VD = 0.1 V) and of a
# P-channel device (VD = -1.8 V, VG mirrored), VG from 0 to 1.8 V, from
# below the threshold up. They agree within 2e-4 relative: what is left
# (5e-5 or less) comes from the reference's rounder vacuum permittivity.
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
. "$(dirname "$0")/batch_run.sh"
set -e
cat > "$d"/def.cir <<'DECK'
bsim4 default cards
VD d 0 1.8
VDL dl 0 0.1
VDP dp 0 -1.8
VG g 0 0.9
EGP gp 0 g 0 -1
M1 d g 0 0 nm L=1u W=10u
M2 dl g 0 0 nm L=1u W=10u
M3 dp gp 0 0 pm L=1u W=10u
.model nm nmos level=14 version=4.7
.model pm pmos level=14 version=4.7
.options numdgt=8
.dc VG 0 1.8 0.3
.print dc i(VD) i(VDL) i(VDP)
.end
DECK
echo 'def.cir /D' > "$d"/b.txt
run_batch
rows "$d"/def.DNO > "$d"/ours.txt
sed '/^\.options numdgt=8$/d' "$d"/def.cir > "$d"/ng.cir
(cd "$d" && ngspice -b ng.cir > ng.txt 2>/dev/null)
awk '/^Index/ { on = 1; next } on && $1 ~ /^[0-9]+$/ && NF == 5 && !seen[$1]++ { print $2, $3, $4, $5 }' \
  "$d"/ng.txt > "$d"/theirs.txt
paste "$d"/ours.txt "$d"/theirs.txt | awk '
  function off(a, b) { e = (a - b) / b; if (e < 0) e = -e; return e > 2e-4 }
  { n++
    if ($1 != $5 || off($2, $6) || off($3, $7) || off($4, $8)) { print "VG " $1 ": ours " $2 " " $3 " " $4 ", ngspice " $6 " " $7 " " $8; bad = 1 } }
  END { if (n != 7) { print "points: " n; bad = 1 } exit bad }'

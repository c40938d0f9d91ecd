#!/bin/sh
# A level-2 MOSFET model given by its process values (NSUB, NSS, TOX, XJ,
# LD, UO with UCRIT and UEXP, no LAMBDA) run in batch: the model check runs
# at generation and again for the case, and each must start from the values
# as given (the second check converted NSUB a second time, and the
# channel-length modulation and threshold that follow from it were wrong by
# up to 60%). The drain currents at twelve bias points agree with ngspice's
# within 2e-4 relative (the remaining difference is the physical constants).
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
set -e
{
  echo "level 2 process model"
  k=0
  for vg in 2 5 8; do for vd in 0.5 10; do for vb in 0 -5; do
    k=$((k + 1))
    echo "VG$k G$k 0 $vg"; echo "VD$k D$k 0 $vd"; echo "VB$k B$k 0 $vb"
    echo "M$k D$k G$k 0 B$k M W=88.9U L=25.4U"
  done; done; done
  echo ".MODEL M NMOS(LEVEL=2 NSUB=2.2E15 NSS=3.2E10 TOX=0.11U XJ=2.95U LD=2.4485U UO=575 UCRIT=49K UEXP=0.1 KP=2E-5 PHI=0.6)"
} > "$d"/body.txt
{ cat "$d"/body.txt; echo ".TRAN 1N 10N"; printf '.PRINT TRAN'; for i in $(seq 1 12); do printf ' I(VD%d)' "$i"; done; echo; echo ".END"; } > "$d"/mos2.cir
{ cat "$d"/body.txt; echo ".OP"; for i in $(seq 1 12); do echo ".PRINT OP I(VD$i)"; done; echo ".END"; } > "$d"/mos2_ng.cir
echo "mos2.cir /T" > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null)
awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^0/ { for (i = 2; i <= NF; i++) print $i; exit }' "$d"/mos2.TNO > "$d"/ours.txt
(cd "$d" && ngspice -b mos2_ng.cir 2>/dev/null) | awk '$1 == "0" && NF == 2 { print $2 }' > "$d"/theirs.txt
paste "$d"/ours.txt "$d"/theirs.txt | awk '
  { n++; r = ($1 - $2) / $2; if (r < 0) r = -r; if (r > worst) worst = r
    if (r > 2e-4) { print "bias point " n ": " $1 " vs " $2; bad = 1 } }
  END { if (n != 12) { print "rows: " n; exit 1 }
        printf "level-2 drain currents: worst %.3g relative\n", worst; exit bad }'

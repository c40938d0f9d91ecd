#!/bin/sh
# Semiconductor decks through the batch program against values worked out by
# hand (no reference simulator needed):
#   a diode's printed current and voltage (its .MODEL in the deck itself);
#   a JFET common-source stage's small-signal gain, gm / (gds + 1/RD), at its
#   iterated bias point;
#   a PMOS (level 1, its model read before its kind is known) in saturation;
#   a level-2 NMOS whose oxide thickness and mobility give KP;
#   a level-3 NMOS with NSUB below and above its saturation voltage, with and
#   without velocity saturation (channel-length modulation from KAPPA and the
#   depletion factor 2 eps_si/(q NSUB));
#   a BSIM3 NMOS moved up by 1 V (source, bulk, gate and drain) carrying the
#   same current as with its source at ground;
#   a .DC sweep of a divider: every printed row is half its sweep value.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/diode.cir <<'DECK'
diode with its own model
V1 1 0 DC 5
R1 1 2 1k
D1 2 0 DMOD
.MODEL DMOD D(IS=1e-14 N=1.05 RS=2)
.OPTIONS NUMDGT=10
.TRAN 1u 2u
.PRINT TRAN V(2) I(D1)
.END
DECK
cat > "$d"/jfet.cir <<'DECK'
jfet gain
VSUP VDD 0 DC 15
VIN G 0 DC -1 AC 1
RD VDD D 3.3k
J1 D G 0 JN
.MODEL JN NJF(VTO=-2 BETA=1.3m LAMBDA=0.01)
.OPTIONS NUMDGT=10
.AC DEC 1 10 100
.PRINT AC DB(V(D))
.END
DECK
cat > "$d"/pmos.cir <<'DECK'
pmos in saturation
VSUP S 0 DC 5
VG G 0 DC 0
VD D 0 DC 0
M1 D G S S PCH L=2u W=20u
.MODEL PCH PMOS(LEVEL=1 VTO=-0.9 KP=25u)
.OPTIONS NUMDGT=10 RELTOL=1e-7
.TRAN 1n 2n
.PRINT TRAN I(VD)
.END
DECK
cat > "$d"/level2.cir <<'DECK'
level 2 from its oxide
VG G 0 DC 2
VD D 0 DC 0.1
M1 D G 0 0 NCH L=10u W=10u
.MODEL NCH NMOS(LEVEL=2 VTO=0.8 TOX=20n UO=600 UCRIT=1e9)
.OPTIONS NUMDGT=10
.TRAN 1n 2n
.PRINT TRAN I(VD)
.END
DECK
for shift in 0 1; do
  g=$(awk -v s="$shift" 'BEGIN { print 3 + s }')
  cat > "$d"/bsim3_$shift.cir <<DECK
bsim3 moved by $shift V
VS S 0 DC $shift
VG G 0 DC $g
VD D 0 DC $g
M1 D G S S NCH L=1u W=4u
.MODEL NCH NMOS(LEVEL=8 VERSION=3.3 TOX=7.5n VTH0=0.55 U0=400)
.OPTIONS NUMDGT=10
.TRAN 1n 2n
.PRINT TRAN I(VD)
.END
DECK
done
for vmax in 0 1e5; do
cat > "$d"/level3_$vmax.cir <<DECK
level 3 with its substrate doping
VG G 0 DC 3
VD D 0 DC 0
M1 D G 0 0 NCH L=2u W=10u
.MODEL NCH NMOS(LEVEL=3 VTO=0.8 KP=60u UO=600 VMAX=$vmax NSUB=1e16 GAMMA=0.5 PHI=0.7 KAPPA=0.2)
.OPTIONS NUMDGT=10
.DC VD 1 3 2
.PRINT DC I(VD)
.END
DECK
done
cat > "$d"/sweep.cir <<'DECK'
divider swept
V1 1 0 DC 1
R1 1 2 1k
R2 2 0 1k
.DC V1 0 2 0.1
.OPTIONS NUMDGT=10
.PRINT DC V(2)
.END
DECK
printf 'diode.cir /T\njfet.cir /A\npmos.cir /T\nlevel2.cir /T\nlevel3_0.cir /D\nlevel3_1e5.cir /D\nbsim3_0.cir /T\nbsim3_1.cir /T\nsweep.cir /D\n' > "$d"/batch.txt
(cd "$d" && HOME="$d" "$program" @batch.txt >/dev/null) || true
grep -q 'Total runs with Error/Warnings 0' "$d"/batch.DOC || { grep -E '^(Error|Warning)' -A3 "$d"/batch.DOC; exit 1; }
# The first printed row of a file.
first() { awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E[-+]?[0-9]+$/ { print; exit }' "$d/$1"; }
status=0
near() {  # label, ours, hand, relative tolerance
  if awk -v a="$2" -v b="$3" -v r="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= r * m) }'; then
    echo "$1: $2 (by hand $3)"
  else
    echo "$1: $2, by hand $3"; status=1
  fi
}
# Diode: V = N Vt ln(I/IS + 1) + RS I with I = (5 - V)/1k, solved by bisection
# (Vt = kT/q at 27 C with the program's constants).
hand=$(awk 'BEGIN { vt = 1.3806226e-23 * 300.15 / 1.6021918e-19; lo = 0.5; hi = 0.9
  for (k = 0; k < 200; k++) { v = (lo + hi) / 2; i = (5 - v) / 1000; vd = v - 2 * i
    f = 1e-14 * (exp(vd / (1.05 * vt)) - 1) + 1e-12 * vd - i; if (f > 0) hi = v; else lo = v }
  printf "%.12g %.12g", v, (5 - v) / 1000 }')
row=$(first diode.TNO)
near "diode voltage" "$(echo "$row" | awk '{ print $2 }')" "${hand% *}" 1e-8
near "diode current" "$(echo "$row" | awk '{ print $3 }')" "${hand#* }" 1e-6
# JFET: VDS from VDS = 15 - RD BETA (VGS - VTO)^2 (1 + LAMBDA VDS).
hand=$(awk 'BEGIN { b = 1.3e-3; l = 0.01; vd = 15
  for (k = 0; k < 200; k++) vd = (15 - 3300 * b) / (1 + 3300 * b * l)
  gm = 2 * b * (1 + l * vd); gds = b * l
  printf "%.12g", 20 * log(gm / (gds + 1 / 3300)) / log(10) }')
near "jfet gain (dB)" "$(first jfet.ANO | awk '{ print $2 }')" "$hand" 1e-7
# PMOS: I = KP/2 W/L (VSG - |VTO|)^2 flows out of the drain into VD (the
# deck's RELTOL makes the Newton loop stop close to the solution: at the
# default the last iterate may still differ by some 1e-4).
near "pmos saturation current" "$(first pmos.TNO | awk '{ print $2 }')" \
  "$(awk 'BEGIN { printf "%.12g", 25e-6 / 2 * 10 * (5 - 0.9) ^ 2 }')" 1e-6
# Level 2: KP = UO COX with COX = 3.45314379969e-11 / TOX; with no body
# charge term (GAMMA 0) the linear-region current is
# KP W/L ((VGS - VTO) VDS - VDS^2 / 2) (into the drain: minus through VD).
near "level 2 current from TOX and UO" "$(first level2.TNO | awk '{ print -$2 }')" \
  "$(awk 'BEGIN { kp = 600e-4 * 3.45314379969e-11 / 20e-9; printf "%.12g", kp * ((2 - 0.8) * 0.1 - 0.005) }')" 2e-3
# Level 3 (XJ 0, THETA 0): beta = KP W/L, fbody = GAMMA / (4 sqrt(PHI)),
# alpha = 2 eps_si / (q NSUB), the current without channel-length modulation
# beta ((VGS - VTO) V - (1 + fbody) V^2 / 2) at V = min(VDS, Vdsat).
# Without VMAX: Vdsat = (VGS - VTO) / (1 + fbody); that current is divided by
# 1 - dL/L with dL = sqrt(KAPPA alpha Vdsat / 8) (VDS / Vdsat)^4 below Vdsat
# and sqrt(KAPPA alpha (VDS - Vdsat + Vdsat / 8)) above it (the two meet at
# Vdsat, so the current runs on smoothly into saturation).
# With VMAX: Vdsc = L VMAX / UO, Vdsat = a + Vdsc - sqrt(a^2 + Vdsc^2) with
# a = (VGS - VTO) / (1 + fbody), the current times 1 / (1 + V / Vdsc); no
# modulation below Vdsat; above it, from the saturation conductance
# gdsat = Idsat (1 - fdrain) / Vdsc and the drain field
# Emax = KAPPA Idsat / (L gdsat): dL = sqrt((Emax alpha / 2)^2 +
# KAPPA alpha (VDS - Vdsat)) - Emax alpha / 2.
level3() {
  awk -v vds="$1" -v vmax="$2" 'BEGIN { b = 60e-6 * 5; fb = 0.5 / (4 * sqrt(0.7)); a = 2.2 / (1 + fb)
    alpha = 2 * 1.0359431399e-10 / (1e22 * 1.6021918e-19); k = 0.2; l = 2e-6
    if (vmax == 0) vs = a; else { vc = l * vmax / 0.06; vs = a + vc - sqrt(a * a + vc * vc) }
    v = vds < vs ? vds : vs; i = b * (2.2 * v - (1 + fb) * v * v / 2); fd = 1
    if (vmax != 0) { fd = 1 / (1 + v / vc); i *= fd }
    if (vmax == 0 && vds < vs) dl = sqrt(k * alpha * vs / 8) * (vds / vs) ^ 4
    else if (vmax == 0) dl = sqrt(k * alpha * (vds - vs + vs / 8))
    else if (vds < vs) dl = 0
    else { em = k * i / (l * (i * (1 - fd) / vc)); h = em * alpha / 2; dl = sqrt(h * h + k * alpha * (vds - vs)) - h }
    printf "%.12g", i / (1 - dl / l) }'
}
for vmax in 0 1e5; do
  rows=$(awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E[-+]?[0-9]+$/ { printf "%.12g ", -$2 }' "$d"/level3_$vmax.DNO)
  near "level 3, VMAX $vmax, below saturation" "${rows%% *}" "$(level3 1 $vmax)" 1e-6
  near "level 3, VMAX $vmax, in saturation" "$(echo "$rows" | awk '{ print $2 }')" "$(level3 3 $vmax)" 1e-6
done
near "bsim3 moved by 1 V" "$(first bsim3_1.TNO | awk '{ print $2 }')" "$(first bsim3_0.TNO | awk '{ print $2 }')" 1e-6
# The sweep's rows: V(2) = DCINPUT1 / 2, from 0 to 2.
awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E[-+]?[0-9]+$/ { n++
       d = $2 - $1 / 2; if (d < 0) d = -d; if (d > 1e-9) bad = 1; last = $1 }
     END { if (bad || n < 10 || last + 0 != 2) { print "divider sweep: " n " rows, last " last; exit 1 }
           print "divider sweep: " n " rows, V(2) = half the sweep value, up to " last }' "$d"/sweep.DNO || status=1
exit $status

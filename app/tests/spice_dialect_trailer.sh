#!/bin/sh
# A deck's closing ";$SpiceType=" line names its dialect: with PSPICE (and
# with this program's own ORVXSPICE) a Z line is an IGBT, not a GaAsFET.
# - The operating point of an IGBT on (VG = 10 V) through RL = 10 Ohm from
#   10 V: the collector current is the resistor's, I(RL) = (10 - V(c)) / 10,
#   the device conducts (V(c) well below 10 V) and both dialect names give
#   the same point; the file's line ends (LF or CR LF) do not matter.
# - An IGBT switching an inductive load (1 mH from 100 V, a freewheeling
#   diode with 100 Ohm, 10k across the coil) on for 10 us and off again
#   converges: the coil's current rises to 100 V x 10 us / 1 mH = 1 A (within
#   3 %), the turn-off kick is clamped by the diode path near
#   100 V + 1 A x 100 Ohm (150 to 182 V), and 140 us later the collector is
#   back at 100 V. The gate charge is conserved: the gate is driven through
#   1 uF, whose voltage is the charge delivered; once the gate is back at 0 V
#   the charge left is within 1 % of the charge at turn-on (what is left is
#   held by the gate-drain overlap).
# - The inner base node ends about 6 V above the collector, as the model
#   has it: once the collector falls below the base, the anode junction is
#   reverse biased and its PNP currents are exactly 0, so the base follows
#   the collector only through the divider of that junction's depletion
#   capacitance against the base's Cds and Cgd, less the generation current
#   it leaks; integrating those charges by hand over the run's own collector
#   waveform gives 106.29 V at 150 us (the collector at 100 V).
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
deck() {
  printf 'IGBT operating point\nVS vcc 0 DC 10\nRL vcc c 10\nZ1 c g 0 IGBTM\nVG g 0 DC 10\n'
  printf '.model IGBTM NIGBT\n.op\n.tran 1u 2u\n.print tran v(c) i(RL)\n.end\n;$SpiceType=%s\n' "$1"
}
deck PSPICE > "$d"/op_pspice.cir
deck ORVXSPICE | sed 's/$/\r/' > "$d"/op_own.cir
cat > "$d"/switch.cir <<'DECK'
IGBT switching an inductive load
V1 vcc 0 DC 100
L1 vcc c 1m
RP vcc c 10k
D1 c dr DMOD
RD dr vcc 100
Z1 c g 0 IGBTM
VG gd 0 PULSE(0 15 1u 50n 50n 10u 1000u)
CG gd gx 1u
RG gx g 10
RGS g 0 1G
.model IGBTM NIGBT(TAU=1u)
.model DMOD D(IS=1e-14)
.tran 10n 150u
.meas tran QON FIND V(gd,gx) AT=8u
.meas tran QEND FIND V(gd,gx) AT=150u
.meas tran ILMAX MAX I(L1)
.meas tran VCMAX MAX V(c)
.meas tran VCEND FIND V(c) AT=150u
.meas tran VBEND FIND V(Z1_BASE_INT) AT=150u
.end
;$SpiceType=PSPICE
DECK
printf 'op_pspice.cir /T\nop_own.cir /T\nswitch.cir /T\n' > "$d"/b.txt
run_batch
for f in op_pspice op_own; do rows "$d"/$f.TNO | tail -1; done | awk '
  { n++; v[n] = $2; i[n] = $3
    e = i[n] - (10 - v[n]) / 10; if (e < 0) e = -e
    if (!(v[n] > 0 && v[n] < 5) || e > 1e-6) { print "IGBT point " n ": V(c) " v[n] " I(RL) " i[n]; bad = 1 } }
  END { if (n != 2 || v[1] != v[2] || i[1] != i[2]) { print "the two dialect names give different points"; bad = 1 }
        exit bad }'
awk '$1 ~ /^(QON|QEND|ILMAX|VCMAX|VCEND|VBEND)$/ { v[$1] = $2 }
     END { on = v["QON"]; left = v["QEND"]; if (left < 0) left = -left
           printf "gate charge at turn-on %s uC, left after the cycle %s uC; coil current %s A, kick %s V, end %s V\n",
             on, v["QEND"], v["ILMAX"], v["VCMAX"], v["VCEND"]
           e = v["VCEND"] - 100; if (e < 0) e = -e
           b = v["VBEND"] - 106.29; if (b < 0) b = -b
           if (b > 0.1) { print "inner base at the end " v["VBEND"] " V, by hand 106.29 V"; exit 1 }
           if (!(on > 0) || left > 0.01 * on || !(v["ILMAX"] > 0.97 && v["ILMAX"] < 1.03) ||
               !(v["VCMAX"] > 150 && v["VCMAX"] < 182) || e > 1e-3) exit 1 }' "$d"/switch.TNO

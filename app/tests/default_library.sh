#!/bin/sh
# One deck uses every model and the macro subcircuit of the default model
# library that ships beside the program, defining none of them: from a
# fresh home folder its transient and DC runs find them all and end
# without a message.
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/all.cir <<'DECK'
every model of the default library
VPOS VCC 0 DC 15
VNEG VEE 0 DC -15
VIN IN 0 DC 0.5
R1 IN A 1k
D1 A 0 D_SWITCH
D2 A 0 D_RECTIFIER
D3 A 0 D_SCHOTTKY
D4 A 0 D_ZENER_5V1
D5 A 0 D_LED_RED
RQ1 VCC NC1 10k
Q1 NC1 A 0 Q_NPN_SMALL
RQ2 VEE NC2 10k
Q2 NC2 0 A Q_PNP_SMALL
RQ3 VCC NC3 100
Q3 NC3 A 0 Q_NPN_POWER
RQ4 VEE NC4 100
Q4 NC4 0 A Q_PNP_POWER
RJ1 VCC NJ1 1k
J1 NJ1 0 0 J_N_GENERAL
RJ2 VEE NJ2 1k
J2 NJ2 0 0 J_P_GENERAL
VDD DD 0 DC 3.3
RM1 DD NM1 10k
M1 NM1 DD 0 0 M_N_LEVEL1 W=10u L=2u
RM2 DD NM2 10k
M2 NM2 DD 0 0 M_N_LEVEL2 W=10u L=2u
RM3 DD NM3 10k
M3 NM3 DD 0 0 M_N_LEVEL3 W=10u L=2u
RM4 DD NM4 10k
M4 NM4 DD 0 0 M_N_BSIM3 W=1u L=0.35u
RM5 NP5 0 10k
M5 NP5 0 DD DD M_P_LEVEL1 W=20u L=2u
RM6 NP6 0 10k
M6 NP6 0 DD DD M_P_LEVEL2 W=20u L=2u
RM7 NP7 0 10k
M7 NP7 0 DD DD M_P_LEVEL3 W=20u L=2u
RM8 NP8 0 10k
M8 NP8 0 DD DD M_P_BSIM3 W=2u L=0.35u
RG1 DD NG1 100
B1 NG1 0 0 G_MESFET
XA1 IN FB VCC VEE OUT OPAMP_MACRO
RF1 OUT FB 10k
RF2 FB 0 10k
.OP
.TRAN 1u 10u
.DC VIN 0 1 0.5
.END
DECK
echo 'all.cir /T /D' > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null) || { cat "$d"/b.DOC; exit 1; }
grep -q 'Total Simulations[[:space:]]*2' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
# The op-amp follows its gain of 2 on the 0.5 V input.
awk '/DC Operating Point Node Voltages/ { on = 1 } on { for (i = 1; i < NF; i++) if ($i == "OUT") print $(i + 1) }' \
  "$d"/all.TNO | head -1 | grep -q '^9.99[0-9]*E-001$' || { grep -A12 'DC Operating Point Node' "$d"/all.TNO; exit 1; }
# A program without its library folder says which library it missed and
# where it looked, once per run, as a warning; a deck with its own models
# still runs.
mkdir "$d"/bin
cp "$program" "$d"/bin/orvx
printf 'own model\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 DOWN\n.MODEL DOWN D(IS=1e-14)\n.TRAN 1u 10u\n.END\n' > "$d"/own.cir
echo 'own.cir /T' > "$d"/c.txt
(cd "$d" && HOME="$d" "$d"/bin/orvx @c.txt >/dev/null) || { cat "$d"/c.DOC; exit 1; }
[ "$(grep -c "^Warning No such file or directory 'NOM.LIB'" "$d"/c.DOC)" = 1 ] || { cat "$d"/c.DOC; exit 1; }
grep -A2 "^Warning No such file or directory 'NOM.LIB'" "$d"/c.DOC | grep -q "^	$d/bin/library/" ||
  { cat "$d"/c.DOC; exit 1; }
grep -q 'Decks run                      1' "$d"/c.DOC || { cat "$d"/c.DOC; exit 1; }

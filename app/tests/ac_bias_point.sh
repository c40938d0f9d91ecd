#!/bin/sh
# An AC sweep of an emitter follower in batch: its bias point must be the
# converged operating point (a single load left every node at 0 V and the
# sweep ran on the transistor's zero-bias values, which read the input
# impedance as a third of its value). The follower's input attenuation is
# compared with ngspice's on the same deck within 0.001 dB, and the printed
# operating point of a divider with the hand values.
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
set -e
cat > "$d"/follower.cir <<'DECK'
emitter follower
VIN 1 0 DC 0 AC 1
VCC 2 0 15
VEE 3 0 -15
RS 30 1 1k
RE 5 3 4.8k
Q1 2 30 5 QN
.MODEL QN NPN(BF=80 RB=100 CJE=3P CJC=2P VA=50)
.AC DEC 1 1 10
.PRINT AC DB(V(30))
.END
DECK
cat > "$d"/divider.cir <<'DECK'
divider
V1 1 0 DC 5 AC 1
R1 1 2 1k
R2 2 0 1k
.OP
.AC DEC 1 1 10
.PRINT AC VM(2)
.END
DECK
printf 'follower.cir /A\ndivider.cir /A\n' > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null)
grep -q '^1  *5.00000E+000  *2  *2.50000E+000' "$d"/divider.ANO || { echo "divider bias point:"; grep -A4 'Node Voltages' "$d"/divider.ANO; exit 1; }
sed 's/^\.PRINT AC .*/.PRINT AC VDB(30)/' "$d"/follower.cir > "$d"/follower_ng.cir
(cd "$d" && ngspice -b follower_ng.cir > ng.txt 2>/dev/null)
ours=$(awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^1\.00000E0*0$/ { print $2; exit }' "$d"/follower.ANO)
theirs=$(awk '$1 == "0" && NF >= 3 { print $3; exit }' "$d"/ng.txt)
echo "follower input at 1 Hz: ours $ours dB, ngspice $theirs dB"
awk -v a="$ours" -v b="$theirs" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && b != "" && d < 0.001) }'

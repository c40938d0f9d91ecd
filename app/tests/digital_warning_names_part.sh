#!/bin/sh
# A flip-flop inside a subcircuit whose D input changes 5 ns before the
# clock rises, with a setup time of 10 ns: the numeric output's digital
# warning names the violation, the part by its scoped name (X1.U1) and the
# times, 95 ns and 100 ns as the stimuli give them.
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/setup.cir <<'DECK'
setup time violation inside a subcircuit
VPWR $G_DPWR 0 5
.MODEL IO_STD UIO(DRVH=50 DRVL=50)
.MODEL DMOD UEFF(TSUDCLKMN=10n TSUDCLKTY=10n TSUDCLKMX=10n TPCLKQLHTY=5n TPCLKQHLTY=5n)
UC STIM(1,1) $G_DPWR 0 CLK IO_STD 0S 0 100NS 1
UD STIM(1,1) $G_DPWR 0 D IO_STD 0S 0 95NS 1
.SUBCKT FF D CLK Q
U1 DFF(1) $G_DPWR 0 $D_HI $D_HI CLK D Q QB DMOD IO_STD
.ENDS
X1 D CLK Q FF
.TRAN 1N 200N
.PRINT TRAN D(Q)
.END
DECK
echo "setup.cir /T" > "$d"/runs.txt
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @runs.txt >/dev/null) || { cat "$d"/runs.DOC; exit 1; }
warning=$(awk '/^Digital Warning/ { on = 1; next } on && n < 4 { print; n++ }' "$d"/setup.TNO)
expected='D input setup time violation at t=1e-07
Device X1.U1
D input changed at 9.5e-08
Required D input setup time is 1e-08'
[ "$warning" = "$expected" ] || { printf 'got:\n%s\nexpected:\n%s\n' "$warning" "$expected"; exit 1; }
echo "digital warning: the violation, the part X1.U1 and the times"

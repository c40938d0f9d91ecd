#!/bin/sh
# Ring oscillators whose capacitors vary, 12 seeded Monte Carlo runs on 1
# and on 16 run contexts: every case draws the same capacitors and runs
# the same whichever context runs it, as the amplifier cases of
# monte_carlo_deck.sh do. The numeric outputs are the same bytes, and the
# cases differ from one another (the draws are made).
# - five CMOS inverters, their load capacitors LOT 20 % each;
# - a ring of three digital gates driving an RC (the capacitor LOT 20 %),
#   enabled by a stimulus at 20 ns: on one context every case after the
#   first played its stimulus 100 steps late, the ring started 12 ns late
#   and V(OUT) at 55 ns read 3.50075 V in each of them, where 16 contexts
#   (one case each) gave 2.63172 V, 2.72393 V, ...
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/ring.cir <<'DECK'
Ring oscillator whose load capacitors vary
.OPTIONS SD=3
VSUP VDD 0 DC 5
.SUBCKT INV IN OUT VDD
MP OUT IN VDD VDD PM W=20U L=2U
MN OUT IN 0 0 NM W=10U L=2U
.ENDS
X1 N1 N2 VDD INV
X2 N2 N3 VDD INV
X3 N3 N4 VDD INV
X4 N4 N5 VDD INV
X5 N5 N1 VDD INV
C1 N1 0 1P LOT=20%
C2 N2 0 1P LOT=20%
C3 N3 0 1P LOT=20%
C4 N4 0 1P LOT=20%
C5 N5 0 1P LOT=20%
.MODEL NM NMOS(LEVEL=1 VTO=1 KP=50U)
.MODEL PM PMOS(LEVEL=1 VTO=-1 KP=25U)
.IC V(N1)=0
.TRAN 1N 200N
.MC 12 TRAN V(N1) YMAX SEED=17
.MEASURE TRAN per TRIG V(N1) VAL=2.5 RISE=2 TARG V(N1) VAL=2.5 RISE=3
.END
;$SpiceType=PSPICE
DECK
cat > "$d"/mixed.cir <<'DECK'
A NAND-enabled ring of three 10 ns gates drives an RC whose capacitor varies
VPWR $G_DPWR 0 5
.SUBCKT DTOA_STD D A DPWR DGND PARAMS: DRVL=0 DRVH=0 CAPACITANCE=0
N1 A DGND DPWR DIN DGTLNET=D IO_STD
.ENDS
.SUBCKT ATOD_STD A D DPWR DGND PARAMS: CAPACITANCE=0 DRVL=0 DRVH=0
O1 A DGND DO DGTLNET=D IO_STD
.ENDS
.MODEL DIN DINPUT()
.MODEL DO DOUTPUT(S0NAME=0 S0VLO=-1 S0VHI=1.5 S1NAME=1 S1VLO=1.5 S1VHI=7)
.MODEL IO_STD UIO(DRVH=50 DRVL=50 ATOD1=ATOD_STD ATOD2=ATOD_STD ATOD3=ATOD_STD ATOD4=ATOD_STD
+ DTOA1=DTOA_STD DTOA2=DTOA_STD DTOA3=DTOA_STD DTOA4=DTOA_STD DIGPOWER="")
.MODEL DLY UGATE(TPLHTY=10N TPHLTY=10N)
U0 STIM(1,1) $G_DPWR 0 EN IO_STD 0S 0 20NS 1
U1 NAND(2) $G_DPWR 0 EN C A DLY IO_STD
U2 INV $G_DPWR 0 A B DLY IO_STD
U3 INV $G_DPWR 0 B C DLY IO_STD
R1 C OUT 1K
C1 OUT 0 10P LOT=20%
.TRAN 1N 200N
.MC 12 TRAN V(OUT) YMAX SEED=17
.MEASURE TRAN v55 FIND V(OUT) AT=55N
.END
DECK
run() {  # contexts
  n=$1
  mkdir -p "$d"/home$n/.local/share/orvx "$d"/run$n
  printf '[Main]\nFILETYPE=ORVX.DAT\nVERSION=11.00.00\n[Preferences]\nNumberOfProcessorsToUse=%s\nUseThreads=Yes\n' "$n" \
    > "$d"/home$n/.local/share/orvx/orvx.dat
  cp "$d"/ring.cir "$d"/mixed.cir "$d"/run$n/
  printf 'ring.cir /T\nmixed.cir /T\n' > "$d"/run$n/runs.txt
  (cd "$d"/run$n && HOME="$d"/home$n XDG_DATA_HOME= "$program" @runs.txt >/dev/null)
  grep -q 'Total runs with Error/Warnings 0' "$d"/run$n/runs.DOC || { cat "$d"/run$n/runs.DOC; exit 1; }
}
run 1
run 16
for deck in ring mixed; do
  cmp "$d"/run1/$deck.TNO "$d"/run16/$deck.TNO || { diff "$d"/run1/$deck.TNO "$d"/run16/$deck.TNO | head -20; exit 1; }
done
[ "$(grep '^PER ' "$d"/run1/ring.TNO | sort -u | wc -l)" -eq 12 ] || { grep '^PER ' "$d"/run1/ring.TNO; exit 1; }
[ "$(grep '^V55 ' "$d"/run1/mixed.TNO | sort -u | wc -l)" -eq 12 ] || { grep '^V55 ' "$d"/run1/mixed.TNO; exit 1; }
# One context ran every case there.
[ ! -e "$d"/run1/mixed_cir.inx1 ] || { echo "the one-context run used more contexts"; exit 1; }

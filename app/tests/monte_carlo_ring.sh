#!/bin/sh
# A ring oscillator of five CMOS inverters whose load capacitors vary (LOT
# 20 % each), 12 Monte Carlo runs seeded, on 1 and on 16 run contexts:
# every case draws the same capacitors and so oscillates with the same
# period whichever context runs it, as the amplifier cases of
# monte_carlo_deck.sh do. The numeric outputs are the same bytes, and the
# periods differ from case to case (the draws are made).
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
run() {  # contexts
  n=$1
  mkdir -p "$d"/home$n/.local/share/orvx "$d"/run$n
  printf '[Main]\nFILETYPE=ORVX.DAT\nVERSION=11.00.00\n[Preferences]\nNumberOfProcessorsToUse=%s\nUseThreads=Yes\n' "$n" \
    > "$d"/home$n/.local/share/orvx/orvx.dat
  cp "$d"/ring.cir "$d"/run$n/
  echo 'ring.cir /T' > "$d"/run$n/runs.txt
  (cd "$d"/run$n && HOME="$d"/home$n XDG_DATA_HOME= "$program" @runs.txt >/dev/null)
  grep -q 'Total runs with Error/Warnings 0' "$d"/run$n/runs.DOC || { cat "$d"/run$n/runs.DOC; exit 1; }
}
run 1
run 16
cmp "$d"/run1/ring.TNO "$d"/run16/ring.TNO || { diff "$d"/run1/ring.TNO "$d"/run16/ring.TNO | head -20; exit 1; }
[ "$(grep '^PER ' "$d"/run1/ring.TNO | sort -u | wc -l)" -eq 12 ] || { grep '^PER ' "$d"/run1/ring.TNO; exit 1; }

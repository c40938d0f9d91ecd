#!/bin/sh
# S and W switches take their values from their .MODEL cards, checked by
# hand (no reference simulator needed). Each switch feeds 1k from 1 V:
# - closed beyond a threshold with hysteresis (S: VT = 1, VH = 0.1 at 2 V;
#   W: IT = 1m, IH = 0.2m at 2 mA): V = 1k / (1k + RON);
# - in the smooth band between the on and off thresholds the resistance is
#   exp(Lm + 1.5 Lr w - 2 Lr w^3), Lm = ln sqrt(RON ROFF), Lr = ln(RON/ROFF),
#   w = (u - (on + off)/2) / (on - off): sqrt(RON ROFF) at the midpoint (S at
#   1.5 V between VOFF = 1 and VON = 2), and w = 1/4 for W at 1.75 mA between
#   IOFF = 1m and ION = 2m;
# - in its hysteresis band a switch keeps the resistance it had: two S
#   switches of one model whose controls both end at 1 V (inside 0.9 .. 1.1),
#   one rising from 0 (still open, ROFF = 1e12), one falling from 2 (still
#   closed, RON = 1k).
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/levels.cir <<'DECK'
switches at fixed controls
V1 1 0 DC 1
VC 3 0 DC 2
S1 1 2 3 0 SMOD1
R1 2 0 1k
VC2 5 0 DC 1.5
S2 1 4 5 0 SMOD2
R2 4 0 1k
IC1 0 7 DC 2m
VS1 7 0 DC 0
W1 1 6 VS1 WMOD1
R3 6 0 1k
IC2 0 9 DC 1.75m
VS2 9 0 DC 0
W2 1 8 VS2 WMOD2
R4 8 0 1k
.MODEL SMOD1 SW(RON=1k ROFF=1e12 VT=1 VH=0.1)
.MODEL SMOD2 SW(RON=10 ROFF=1e6 VON=2 VOFF=1)
.MODEL WMOD1 ISWITCH(RON=100 ROFF=1e9 IT=1m IH=0.2m)
.MODEL WMOD2 ISWITCH(RON=10 ROFF=1e6 ION=2m IOFF=1m)
.DC V1 1 1 1
.OPTIONS NUMDGT=8
.PRINT DC V(2) V(4) V(6) V(8)
.END
DECK
cat > "$d"/memory.cir <<'DECK'
switches remembering their state
V1 1 0 DC 1
VUP 3 0 PWL(0 0 1m 1)
S1 1 2 3 0 SMOD
R1 2 0 1k
VDOWN 5 0 PWL(0 2 1m 1)
S2 1 4 5 0 SMOD
R2 4 0 1k
.MODEL SMOD SW(RON=1k ROFF=1e12 VT=1 VH=0.1)
.TRAN 0.5m 1m
.OPTIONS NUMDGT=8
.PRINT TRAN V(2) V(4)
.END
DECK
printf 'levels.cir /D\nmemory.cir /T\n' > "$d"/b.txt
run_batch
rows "$d"/levels.DNO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * b }
  function smooth(ron, roff, w) { lr = log(ron / roff); return exp(log(sqrt(ron * roff)) + 1.5 * lr * w - 2 * lr * w ^ 3) }
  { n++; s2 = smooth(10, 1e6, 0); w2 = smooth(10, 1e6, 0.25)
    if (off($2, 0.5) || off($3, 1e3 / (1e3 + s2)) || off($4, 1e3 / 1.1e3) || off($5, 1e3 / (1e3 + w2))) {
      print "switch levels: " $0 " (want 0.5, " 1e3 / (1e3 + s2) ", " 1e3 / 1.1e3 ", " 1e3 / (1e3 + w2) ")"; exit 1 } }
  END { if (n != 1) { print "switch level rows: " n; exit 1 } }'
rows "$d"/memory.TNO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * b }
  $1 == "1.00000000E-03" { n++; if (off($2, 1e3 / (1e3 + 1e12)) || off($3, 0.5)) { print "switch memory: " $0; exit 1 } }
  END { if (n != 1) { print "switch memory rows at 1 ms: " n; exit 1 } }'

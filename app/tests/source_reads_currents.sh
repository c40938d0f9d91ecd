#!/bin/sh
# Function sources whose value reads the current of a resistor or a
# capacitor, in an AC sweep and a DC sweep of one deck, against hand values:
# with I(R1) = V(in)/1k and I(C1) = j w 1u V(in),
#   B1 out  = 2k I(R1)         gain 2
#   E1 out2 = 1k I(R1)         gain 1
#   G1 drives 3 I(R1) into 1k  gain 3
#   B2 out4 = 1k I(C1)         gain w 1m, phase +90 degrees
#   B3 a    = V(in) - 500 I(R6), R6 from a to ground: gain 1/1.5
#   B4 sq   = V(in)^2 / 2      gain V(in) = 1 at the bias point
# and in the DC sweep the same gains (B2 0, B4 V1^2 / 2). A source reading a
# MOSFET's drain current, which no probe measures, keeps it at its
# operating-point value in the AC run, and the run says so, naming both.
# Sources reading the collector and base currents of a bipolar transistor
# and the currents of two diodes (with and without RS) are compared with
# ngspice in the same way (its runs at TEMP = TNOM = 26.99152147 C, where
# its kT/q is ours at 27 C). The same circuit written with
# zero-volt sense sources and current-controlled sources is compared with
# ngspice: magnitude within 0.01 dB, phase within 0.1 degree. Without
# ngspice that comparison is skipped (exit 77) unless ORVX_REQUIRE_NGSPICE
# is set; the hand values are checked either way.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/reads.cir <<'DECK'
function sources reading device currents
V1 in 0 DC 1 AC 1
R1 in 0 1k
B1 out 0 V=2k*I(R1)
R2 out 0 1k
E1 out2 0 VALUE={1k*I(R1)}
R3 out2 0 1k
G1 0 out3 VALUE={3*I(R1)}
R4 out3 0 1k
C1 in 0 1u
B2 out4 0 V=1k*I(C1)
R5 out4 0 1k
B3 a 0 V=V(in)-500*I(R6)
R6 a 0 1k
B4 sq 0 V=0.5*V(in)*V(in)
R7 sq 0 1k
.AC DEC 1 100 10k
.DC V1 0 2 1
.OPTIONS NUMDGT=8
.PRINT AC VM(out) VM(out2) VM(out3) VM(out4) VP(out4) VM(a) VP(out) VM(sq)
.PRINT DC V(out) V(out2) V(out3) V(out4) V(a) V(sq)
.END
DECK
printf 'reads.cir /A /D\n' > "$d"/b.txt
run_batch
rows "$d"/reads.ANO > "$d"/ac.txt
rows "$d"/reads.DNO > "$d"/dc.txt
awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * (b < 0 ? -b : b) + 1e-9 }
  { n++; w = 8 * atan2(1, 1) * $1
    if (off($2, 2) || off($3, 1) || off($4, 3) || off($5, w * 1e-3) || off($6, 90) || off($7, 2 / 3) ||
        off($8, 0) || off($9, 1)) { print "AC row " n ": " $0; exit 1 } }
  END { if (n != 3) { print "AC rows: " n; exit 1 } }' "$d"/ac.txt
awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * (b < 0 ? -b : b) + 1e-9 }
  { n++; v = $1
    if (off($2, 2 * v) || off($3, v) || off($4, 3 * v) || off($5, 0) || off($6, v / 1.5) ||
        off($7, v * v / 2)) {
      print "DC row " n ": " $0; exit 1 } }
  END { if (n != 3) { print "DC rows: " n; exit 1 } }' "$d"/dc.txt

cat > "$d"/held.cir <<'DECK'
a function source reading a drain current
V1 g 0 DC 2 AC 1
VD d 0 DC 5
M1 d g 0 0 NM
B1 out 0 V=1k*ID(M1)
R1 out 0 1k
.MODEL NM NMOS(LEVEL=1 VTO=1 KP=1e-4)
.AC DEC 1 1k 10k
.PRINT AC VM(out)
.END
DECK
printf 'held.cir /A\n' > "$d"/h.txt
(cd "$d" && HOME="$d" "$program" @h.txt >/dev/null) || { cat "$d"/h.DOC; exit 1; }
awk '/^Warning .*ID\(M1\) at its operating-point value/ { w = NR } w && NR == w + 1 && /Part:[[:space:]]*B1/ { ok = 1 }
  END { exit ok ? 0 : 1 }' "$d"/h.DOC || { echo "no warning naming ID(M1) of B1"; cat "$d"/h.DOC; exit 1; }

cat > "$d"/semis.cir <<'DECK'
function sources reading semiconductor currents
V1 in 0 DC 0.65 AC 1
VC c 0 DC 5
RB in b 1k
Q1 c b 0 QN
B1 o1 0 V=1k*IC(Q1)
R1 o1 0 1k
B2 o2 0 V=100k*IB(Q1)
R2 o2 0 1k
VD a 0 DC 0.6 AC 1
D1 a k DX
RK k 0 10
B3 o3 0 V=100*I(D1)
R3 o3 0 1k
D2 a k2 DR
RK2 k2 0 10
B4 o4 0 V=100*I(D2)
R4 o4 0 1k
.MODEL QN NPN(BF=100 IS=1e-15 RB=100 RC=10 RE=1)
.MODEL DX D(IS=1e-14)
.MODEL DR D(IS=1e-14 RS=5)
.AC DEC 1 1k 10k
.PRINT AC VM(o1) VM(o2) VM(o3) VM(o4)
.END
DECK
printf 'semis.cir /A\n' > "$d"/s.txt
(cd "$d" && HOME="$d" "$program" @s.txt >/dev/null) || { cat "$d"/s.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/s.DOC || { cat "$d"/s.DOC; exit 1; }
rows "$d"/semis.ANO > "$d"/semis.txt

if ! command -v ngspice >/dev/null 2>&1; then
  if [ -n "$ORVX_REQUIRE_NGSPICE" ] && [ "$ORVX_REQUIRE_NGSPICE" != 0 ]; then
    echo "ngspice is required (ORVX_REQUIRE_NGSPICE) but cannot be run"; exit 1
  fi
  exit 77
fi
cat > "$d"/sensed.cir <<'DECK'
the same circuit with sense sources
V1 in 0 DC 1 AC 1
VS1 in s1 0
R1 s1 0 1k
H1 out 0 VS1 2k
R2 out 0 1k
H2 out2 0 VS1 1k
R3 out2 0 1k
F1 0 out3 VS1 3
R4 out3 0 1k
VS2 in s2 0
C1 s2 0 1u
H3 out4 0 VS2 1k
R5 out4 0 1k
B3 a 0 V=V(in)-500*I(VS6)
VS6 a s6 0
R6 s6 0 1k
B4 sq 0 V=0.5*V(in)*V(in)
R7 sq 0 1k
.ac dec 1 100 10k
.print ac vm(out) vm(out2) vm(out3) vm(out4) vp(out4) vm(a) vp(out) vm(sq)
.end
DECK
# ngspice's printed rows: a wide print comes in several tables, joined by
# their index.
ngrows() {
  (cd "$d" && ngspice -b "$1" > "$1.out" 2>&1) || { cat "$d/$1.out"; exit 1; }
  awk -F'\t' '$1 ~ /^[0-9]+$/ && NF >= 3 {
      i = $1 + 0; if (!(i in row)) { row[i] = $2; if (i > n) n = i }
      for (k = 3; k <= NF; k++) if ($k != "") row[i] = row[i] " " $k }
    END { for (i = 0; i <= n; i++) if (i in row) print row[i] }' "$d/$1.out"
}
ngrows sensed.cir > "$d"/ng_rows.txt
paste -d' ' "$d"/ac.txt "$d"/ng_rows.txt | awk '
  function db(x) { return 20 * log(x) / log(10) }
  function abs(x) { return x < 0 ? -x : x }
  { n++; pi = 4 * atan2(1, 1)
    # ours: F, 4 magnitudes, a phase in degrees, a magnitude, a phase, a
    # magnitude; theirs the same with phases in radians
    for (k = 2; k <= 9; k++) if (k != 6 && k != 8) {
      m = $(k); r = $(k + 9)
      if (abs(db(m) - db(r)) > 0.01) { print "row " n " column " k ": " m " vs " r; exit 1 } }
    if (abs($6 - $15 * 180 / pi) > 0.1 || abs($8 - $17 * 180 / pi) > 0.1) { print "row " n " phase: " $0; exit 1 } }
  END { if (n != 3) { print "compared rows: " n; exit 1 } }'

cat > "$d"/semis_ng.cir <<'DECK'
the same with sense sources
V1 in 0 DC 0.65 AC 1
VC c 0 DC 5
RB in b0 1k
VSB b0 b 0
VSC c c1 0
Q1 c1 b 0 QN
H1 o1 0 VSC 1k
R1 o1 0 1k
H2 o2 0 VSB 100k
R2 o2 0 1k
VD a 0 DC 0.6 AC 1
D1 a k0 DX
VS3 k0 k 0
RK k 0 10
H3 o3 0 VS3 100
R3 o3 0 1k
D2 a k20 DR
VS4 k20 k2 0
RK2 k2 0 10
H4 o4 0 VS4 100
R4 o4 0 1k
.MODEL QN NPN(BF=100 IS=1e-15 RB=100 RC=10 RE=1)
.MODEL DX D(IS=1e-14)
.MODEL DR D(IS=1e-14 RS=5)
.OPTIONS TEMP=26.99152147 TNOM=26.99152147
.ac dec 1 1k 10k
.print ac vm(o1) vm(o2) vm(o3) vm(o4)
.end
DECK
ngrows semis_ng.cir > "$d"/ng_semis.txt
paste -d' ' "$d"/semis.txt "$d"/ng_semis.txt | awk '
  function db(x) { return 20 * log(x) / log(10) }
  function abs(x) { return x < 0 ? -x : x }
  { n++
    for (k = 2; k <= 5; k++)
      if (abs(db($k) - db($(k + 5))) > 0.01) { print "semiconductor row " n " column " k ": " $k " vs " $(k + 5); exit 1 } }
  END { if (n != 2) { print "compared semiconductor rows: " n; exit 1 } }'

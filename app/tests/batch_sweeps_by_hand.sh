#!/bin/sh
# Batch runs of small decks whose printed values are known by hand (no
# reference simulator needed):
# - a .DC sweep of a source prints a row at each of its values (0 to 3 by 1:
#   four rows, DCINPUT1 the swept value; the source has a SIN waveform and
#   no DC value, the sweep gives it one) through a divider whose bottom
#   resistor is a top-level .PARAM made of another (RB = 2 RA, V(2) = 2/3 V1);
#   a subcircuit loads the table source's output (the deck's own .PARAM
#   lines are not read a second time as library lines: "defined twice");
#   its operating-point listing is that of the sweep's last point (V1 = 3,
#   V(2) = 2, V(3) = 3);
# - an AC run builds its small-signal system about the solved operating
#   point: E = v + v^2 at v = 1 V has the gain 1 + 2v = 3;
# - the LAPLACE, TABLE and FREQ forms of E lines keep their function: 1 / (1 + s)
#   at 1 Hz is 1 / sqrt(1 + (2 pi)^2) = 0.157177; the table (0,0) (1,2) (2,3)
#   gives 0, 2, 3 and 3 (held beyond its end) at 0 to 3 V; the frequency
#   table gives its own points (0 dB 0 degrees at 1 Hz, -20 dB -90 degrees at
#   10 Hz);
# - device currents in an AC run: through R1 1k and C1 1u in series from a
#   1 V source, |I(R1)| = |I(C1)| = |I(V1)| = 1 / |1k + 1 / (j w 1u)|; a
#   MOSFET's AC drain current is its drain resistor's; a measurement reads
#   an AC current that no printed row reads (at 1 kHz 1 / |1k - j 159.155|);
# - a printed AC value is the magnitude of a complex value and the signed
#   real part of a real one: through R1 1k and C1 159.1549n at 1 kHz
#   (w R C = 1 within 1e-6), V(2), V(1,2) and I(R1) print 1 / sqrt(2) (and
#   1e-3 of it), RE(V(2)) 1/2, while V(3) = -2 V(1) prints -2;
# - parts may be named like the expression language's constants and
#   functions: E, a VCVS of gain 2, drives RE and R3 (1k each): V(2) = 2 V1,
#   V(3) = V1, I(RE) = V1 / 1k;
# - a .DC sweep written falling with a negative step (3 to 0 by -0.5) solves
#   all seven values (through the 1k/2k divider V(2) = 2/3 V1).
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/sweep.cir <<'DECK'
divider sweep
.PARAM RA=1k
.PARAM RB={2*RA}
V1 1 0 SIN(0 1 1k)
R1 1 2 {RA}
R2 2 0 {RB}
E3 3 0 TABLE {V(1)} = (0,0) (1,2) (2,3)
R3 3 0 1k
X3 3 0 LOAD
.SUBCKT LOAD A B
RL A B 1k
.ENDS
.OP
.DC V1 0 3 1
.OPTIONS NUMDGT=8
.PRINT DC V(2) V(3)
.END
DECK
cat > "$d"/gain.cir <<'DECK'
small-signal gain at the operating point
V1 1 0 DC 1 AC 1
R1 1 0 1k
E1 2 0 POLY(1) 1 0 0 1 1
R2 2 0 1k
E2 3 0 LAPLACE {V(1)} = {1/(1+s)}
R3 3 0 1k
E4 4 0 FREQ {V(1)} = (1,0,0) (10,-20,-90) (100,-40,-180)
R4 4 0 1k
.AC DEC 1 1 10
.OPTIONS NUMDGT=8
.PRINT AC VM(2) VM(3) VDB(4) VP(4)
.END
DECK
cat > "$d"/currents.cir <<'DECK'
series RC currents
V1 1 0 AC 1
R1 1 2 1k
C1 2 0 1u
VDD 3 0 5
VG 5 0 DC 2 AC 1m
M1 4 5 0 0 NM L=2u W=10u
RD 3 4 2k
.MODEL NM NMOS(LEVEL=1 VTO=0.8 KP=60u LAMBDA=0.02 CGSO=0.3n CGDO=0.3n TOX=20n)
.AC DEC 1 100 1k
.OPTIONS NUMDGT=8
.PRINT AC IM(R1) IM(C1) IM(V1) IM(RD) MAG(ID(M1))
.END
DECK
cat > "$d"/measured.cir <<'DECK'
series RC, a measured current
V1 1 0 AC 1
R1 1 2 1k
C1 2 0 1u
.AC DEC 1 100 1k
.MEASURE AC i1k FIND I(R1) AT=1k
.PRINT AC VM(2)
.END
DECK
cat > "$d"/magnitude.cir <<'DECK'
printed magnitudes
V1 1 0 AC 1
R1 1 2 1k
C1 2 0 159.1549n
E3 3 0 1 0 -2
R3 3 0 1k
.AC DEC 1 100 10k
.OPTIONS NUMDGT=8
.PRINT AC V(2) V(1,2) I(R1) RE(V(2)) MAG(V(2)) V(3)
.END
DECK
cat > "$d"/named.cir <<'DECK'
parts named like built-in names
V1 1 0 DC 1
E 2 0 1 0 2
RE 2 3 1k
R3 3 0 1k
.DC V1 0 1 1
.OPTIONS NUMDGT=8
.PRINT DC V(2) V(3) I(RE)
.END
DECK
cat > "$d"/falling.cir <<'DECK'
falling sweep
V1 1 0 1
R1 1 2 1k
R2 2 0 2k
.DC V1 3 0 -0.5
.OPTIONS NUMDGT=8
.PRINT DC V(2)
.END
DECK
printf 'sweep.cir /D\ngain.cir /A\ncurrents.cir /A\nmeasured.cir /A\nmagnitude.cir /A\nnamed.cir /D\nfalling.cir /D\n' > "$d"/b.txt
run_batch
rows "$d"/sweep.DNO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * (b < 0 ? -b : b) + 1e-9 }
  { split("0 2 3 3", table, " ")
    if (off($1, n) || off($2, 2 * n / 3) || off($3, table[n + 1])) { print "DC row " n ": " $0; exit 1 }; n++ }
  END { if (n != 4) { print "DC rows: " n; exit 1 } }'
awk '/^DC Operating Point Node Voltages/ { listing = 1; next }
     listing && /^Node / { values = 1; next }
     values && NF == 0 { exit }
     values { for (i = 1; i < NF; i += 2) v[$i] = $(i + 1) }
     END { if (v["1"] + 0 != 3 || v["2"] + 0 != 2 || v["3"] + 0 != 3) {
             print "operating point listing: 1=" v["1"] " 2=" v["2"] " 3=" v["3"]; exit 1 } }' "$d"/sweep.DNO
rows "$d"/gain.ANO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * b }
  function far(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 }
  { n++; pi = 4 * atan2(1, 1); h = 1 / sqrt(1 + (2 * pi * $1) ^ 2)
    if (off($2, 3) || off($3, h) || far($4, n == 1 ? 0 : -20) || far($5, n == 1 ? 0 : -90)) {
      print "AC row " n ": " $0 " (want 3, " h ", and the table)"; exit 1 } }
  END { if (n != 2) { print "AC rows: " n; exit 1 } }'
rows "$d"/currents.ANO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * b }
  { n++; pi = 4 * atan2(1, 1); x = 1 / (2 * pi * $1 * 1e-6); i = 1 / sqrt(1e6 + x * x)
    if (off($2, i) || off($3, i) || off($4, i) || off($6, $5)) { print "AC currents row " n ": " $0 " (want " i ")"; exit 1 } }
  END { if (n != 2) { print "AC current rows: " n; exit 1 } }'
awk '$1 == "I1K" { pi = 4 * atan2(1, 1); x = 1 / (2 * pi * 1e-3); i = 1 / sqrt(1e6 + x * x); e = $2 - i
    if (e < 0) e = -e; found = 1; if (e > 1e-5 * i) { print "measured AC current " $2 " (want " i ")"; exit 1 } }
  END { if (!found) { print "no measured AC current"; exit 1 } }' "$d"/measured.ANO
rows "$d"/magnitude.ANO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * (b < 0 ? -b : b) }
  { n++; wrc = 2 * 4 * atan2(1, 1) * $1 * 1e3 * 159.1549e-9
    m2 = 1 / sqrt(1 + wrc * wrc); m12 = wrc * m2; re2 = 1 / (1 + wrc * wrc)
    if (off($2, m2) || off($3, m12) || off($4, m12 / 1e3) || off($5, re2) || off($6, m2) || off($7, -2)) {
      print "AC magnitude row " n ": " $0 " (want " m2 ", " m12 ", " re2 ")"; exit 1 } }
  END { if (n != 3) { print "AC magnitude rows: " n; exit 1 } }'
rows "$d"/named.DNO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * (b < 0 ? -b : b) + 1e-12 }
  { n++; if (off($2, 2 * $1) || off($3, $1) || off($4, $1 / 1e3)) { print "named parts row " n ": " $0; exit 1 } }
  END { if (n != 2) { print "named parts rows: " n; exit 1 } }'
rows "$d"/falling.DNO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-6 * (b < 0 ? -b : b) + 1e-9 }
  { seen[$1 * 2] = 1; if (off($2, 2 * $1 / 3)) { print "falling DC row: " $0; exit 1 } }
  END { for (k = 0; k <= 6; k++) if (!(k in seen)) { print "falling DC sweep misses V1 = " k / 2; exit 1 } }'

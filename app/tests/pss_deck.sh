#!/bin/sh
# The periodic steady state of an RC low-pass (R 1k, C 1u, tau = the 1 ms
# period) driven by a 1 kHz sine, searched from one initial period. Its
# printed period is fitted to A sin(wt + phi) and compared with the
# analytic A = 1 / sqrt(1 + (w tau)^2), phi = -atan(w tau) (0.5 %, 0.2
# degree), with the last period of our own plain transient over 20 periods
# (0.05 %, 0.02 degree: the search lands on the settled state) and with the
# last period of a long ngspice transient (0.5 %, 0.2 degree). Maximum
# iterations 0 runs the initial period only (the output starts from the
# operating point, 0 V), settings that do not evaluate stop the run, and
# the search settles at its second iteration.
# Exit 77 (skipped) after our own checks without ngspice unless
# ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
deck() {  # name, extra statement lines
  {
    echo "RC low-pass driven by a sine"
    echo "V1 IN 0 SIN(0 1 1k)"
    echo "R1 IN OUT 1k"
    echo "C1 OUT 0 1u"
    printf '%s\n' "$2"
    echo ".PRINT TRAN V(OUT)"
    echo ".END"
  } > "$d/$1.cir"
}
deck pss "$(printf '.TRAN 10u 1m 0 10u\n.PSS N=1 I=5 E=1u')"
deck long "$(printf '.OPTIONS METHOD=GEAR\n.TRAN 10u 20m 19m 10u')"
deck noiter "$(printf '.TRAN 10u 1m 0 10u\n.PSS N=1 I=0')"
deck plain "$(printf '.OPTIONS METHOD=GEAR\n.TRAN 10u 1m 0 10u')"
deck bad "$(printf '.TRAN 10u 1m 0 10u\n.PSS I=NOSUCHNAME')"
printf 'pss.cir /T\nlong.cir /T\nnoiter.cir /T\nplain.cir /T\n' > "$d"/good.txt
(cd "$d" && HOME="$d" "$program" @good.txt >/dev/null 2>&1)
grep -q 'Total runs with Error/Warnings 0' "$d"/good.DOC || { cat "$d"/good.DOC; exit 1; }
# The search's own report (the verbose log): a linear circuit's Newton
# step lands on the steady state, so the second iteration finds it settled
# and there is no third (a wrong sensitivity takes more iterations).
mkdir "$d"/root
printf 'pss.cir /T\n' > "$d"/search.txt
(cd "$d" && HOME="$d" "$program" /DEBUG "/ROOT:$d/root" @search.txt >/dev/null 2>&1)
grep -a 'PSS Iteration=' "$d"/root/Verbose.Doc > "$d"/iterations.txt || true
cat "$d"/iterations.txt
awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^Iteration=/) { n = substr($i, 11); } if ($0 ~ /Iteration=2 /) { split($0, a, "Error="); e = a[2] + 0 } }
     END { exit !(n == 2 && e < 1e-9) }' "$d"/iterations.txt ||
  { echo "the search did not settle at its second iteration"; exit 1; }
# A diode's junction capacitance charged through a resistor (a nonlinear
# charge, tau about 1.2 ms): each iteration's period starts with the
# junctions at that iteration's state, so the search converges
# quadratically (settled, error below 1e-6, by the third iteration; a
# start from the last period's junction voltages converged like plain
# periods), and its period is the last one of a 30-period transient.
cat > "$d"/junction.cir <<'DECK'
A diode's junction capacitance charged through a resistor
V1 IN 0 SIN(0 0.3 1k)
R1 IN A 1k
D1 A 0 DMOD
C1 A 0 1p
.MODEL DMOD D(IS=1e-14 CJO=1u)
.TRAN 10u 1m 0 10u
.PSS N=1 I=8 E=1u
.PRINT TRAN V(A)
.END
DECK
sed -e 's/^\.PSS.*$/.OPTIONS METHOD=GEAR/' -e 's/^\.TRAN .*$/.TRAN 10u 30m 29m 10u/' "$d"/junction.cir > "$d"/junction_long.cir
# The same for a MOSFET's gate overlap capacitances charged through the
# gate resistor, an EKV MOSFET's drain junction, a bipolar transistor's
# junction capacitances charged through the base resistor, JFET and
# GaAsFET gate capacitances (their charges are collected too), and coupled
# inductors (their coupled fluxes).
cat > "$d"/mos.cir <<'DECK'
A MOSFET's gate overlap capacitance charged through a resistor
V1 IN 0 SIN(2 0.5 1k)
VDD DD 0 DC 5
RG IN G 100k
CG G 0 1p
M1 D G 0 0 NM L=10u W=100u
RD DD D 1k
CD D 0 1p
.MODEL NM NMOS(LEVEL=1 VTO=1 KP=1e-4 CGSO=1e-4 CGDO=1e-5)
.TRAN 10u 1m 0 10u
.PSS N=1 I=8 E=1u
.PRINT TRAN V(G)
.END
DECK
cat > "$d"/bjt.cir <<'DECK'
A bipolar transistor's junction capacitances charged through the base resistor
V1 IN 0 SIN(0.7 0.02 1k)
VCC CC 0 DC 5
RB IN B 10k
CB B 0 1p
Q1 C B 0 QM
RC CC C 1k
CC C 0 1p
.MODEL QM NPN(IS=1e-15 BF=100 CJE=100n CJC=10n)
.TRAN 10u 1m 0 10u
.PSS N=1 I=8 E=1u
.PRINT TRAN V(B)
.END
DECK
cat > "$d"/coupled.cir <<'DECK'
Coupled inductors: a transformer into a resistor, its primary behind a resistor
V1 IN 0 SIN(0 1 1k)
R1 IN P 1
L1 P 0 1m
L2 S 0 1m
K1 L1 L2 0.9
R2 S 0 10
.TRAN 10u 1m 0 10u
.PSS N=1 I=8 E=1u
.PRINT TRAN I(L1)
.END
DECK
cat > "$d"/jfet.cir <<'DECK'
A JFET's gate capacitances charged through the gate resistor
V1 IN 0 SIN(-1 0.2 1k)
VDD DD 0 DC 10
RG IN G 100k
CG G 0 1p
J1 D G 0 JM
RD DD D 1k
CD D 0 1p
.MODEL JM NJF(VTO=-2 BETA=1e-3 CGS=10n CGD=1n)
.TRAN 10u 1m 0 10u
.PSS N=1 I=8 E=1u
.PRINT TRAN V(G)
.END
DECK
sed -e 's/^J1 D G 0 JM$/Z1 D G 0 JM/' -e 's/^V1 .*$/V1 IN 0 SIN(-0.5 0.1 1k)/' \
  -e 's/^\.MODEL .*$/.MODEL JM GASFET(LEVEL=2 VTO=-1.5 BETA=0.05 B=0.3 ALPHA=2.5 RD=1 RS=1 CGS=10n CGD=1n CDS=1n)/' \
  "$d"/jfet.cir > "$d"/gaasfet.cir
cat > "$d"/ekv.cir <<'DECK'
An EKV MOSFET's drain junction charged through the drain resistor
V1 IN 0 SIN(2 0.3 1k)
VG G 0 DC 0
RD IN D 1k
CD D 0 1p
M1 D G 0 0 NE L=10u W=100u AD=1e-4
.MODEL NE NMOS(LEVEL=44 CJ=1e-2)
.TRAN 10u 1m 0 10u
.PSS N=1 I=8 E=1u
.PRINT TRAN V(D)
.END
DECK
settles() {  # deck name: the first iteration whose error is below 1e-6 is at most the third
  mkdir "$d"/root_$1
  printf '%s.cir /T\n' "$1" > "$d"/$1_search.txt
  (cd "$d" && HOME="$d" "$program" /DEBUG "/ROOT:$d/root_$1" @$1_search.txt >/dev/null 2>&1)
  grep -a 'PSS Iteration=' "$d"/root_$1/Verbose.Doc > "$d"/$1_iterations.txt || true
  cat "$d"/$1_iterations.txt
  awk '{ split($0, a, "Error="); if (a[2] + 0 < 1e-6 && !n) { split($0, b, "Iteration="); n = b[2] + 0 } }
       END { exit !(n >= 1 && n <= 3) }' "$d"/$1_iterations.txt ||
    { echo "$1 did not settle by the third iteration"; exit 1; }
}
settles junction
settles mos
settles bjt
settles coupled
settles jfet
settles gaasfet
settles ekv
printf 'junction_long.cir /T\n' > "$d"/junction_long.txt
(cd "$d" && HOME="$d" "$program" @junction_long.txt >/dev/null 2>&1)
echo 'bad.cir /T' > "$d"/bad.txt
(cd "$d" && HOME="$d" "$program" @bad.txt >/dev/null 2>&1) || true
grep -q 'Total runs with Error/Warnings 1' "$d"/bad.DOC || { echo "bad settings ran:"; cat "$d"/bad.DOC; exit 1; }
table() { awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9]/ { print $1, $2 }' "$1"; }
table "$d"/pss.TNO > "$d"/pss.txt
table "$d"/long.TNO > "$d"/long.txt
table "$d"/noiter.TNO > "$d"/noiter.txt
table "$d"/plain.TNO > "$d"/plain.txt
# One initial period and no iteration: the plain first period.
cmp -s "$d"/noiter.txt "$d"/plain.txt || { echo "I=0 is not the plain first period"; diff "$d"/noiter.txt "$d"/plain.txt | head; exit 1; }
check() {  # reference file (or "analytic"), amplitude and phase tolerances
  python3 - "$d"/pss.txt "$1" "$2" "$3" <<'PY'
import math, sys

def fit(path):
    t, v = [], []
    for line in open(path):
        p = line.split()
        t.append(float(p[0]))
        v.append(float(p[1]))
    w, t0 = 2 * math.pi * 1e3, t[-1] - 1e-3
    s = c = 0.0
    for i in range(1, len(t)):
        if t[i - 1] < t0 - 1e-12:
            continue
        h = t[i] - t[i - 1]
        s += h * (v[i] * math.sin(w * t[i]) + v[i - 1] * math.sin(w * t[i - 1])) / 2
        c += h * (v[i] * math.cos(w * t[i]) + v[i - 1] * math.cos(w * t[i - 1])) / 2
    a, b = 2 * s / 1e-3, 2 * c / 1e-3
    return math.hypot(a, b), math.degrees(math.atan2(b, a))

ours = fit(sys.argv[1])
if sys.argv[2] == "analytic":
    x = 2 * math.pi
    ref = (1 / math.sqrt(1 + x * x), -math.degrees(math.atan(x)))
else:
    ref = fit(sys.argv[2])
da = abs(ours[0] - ref[0]) / ref[0]
dp = abs(ours[1] - ref[1])
print("%-9s A %.6e vs %.6e (%.4f %%)  phi %.4f vs %.4f (%.4f deg)" %
      (sys.argv[2].split("/")[-1], ours[0], ref[0], 100 * da, ours[1], ref[1], dp))
sys.exit(0 if da <= float(sys.argv[3]) and dp <= float(sys.argv[4]) else 1)
PY
}
check analytic 0.005 0.2
check "$d"/long.txt 0.0005 0.02
table "$d"/junction.TNO > "$d"/pss.txt
table "$d"/junction_long.TNO > "$d"/junction_long.txt
check "$d"/junction_long.txt 0.0005 0.02
table "$d"/pss.TNO > "$d"/pss.txt
if ! command -v ngspice >/dev/null 2>&1; then
  if [ -n "$ORVX_REQUIRE_NGSPICE" ] && [ "$ORVX_REQUIRE_NGSPICE" != 0 ]; then
    echo "ngspice is required (ORVX_REQUIRE_NGSPICE) but cannot be run"; exit 1
  fi
  exit 77
fi
cat > "$d"/ng.cir <<'DECK'
RC low-pass driven by a sine, long transient
V1 IN 0 SIN(0 1 1k)
R1 IN OUT 1k
C1 OUT 0 1u
.control
tran 1u 20m 19m
wrdata ng.txt v(out)
.endc
.END
DECK
(cd "$d" && ngspice -b ng.cir > ng.log 2>&1) || true
check "$d"/ng.txt 0.005 0.2

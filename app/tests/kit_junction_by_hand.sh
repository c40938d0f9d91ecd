#!/bin/sh
# A junction of the compact-model kit behind 100 ohm, through DC, AC and
# transient runs and the operating-point listing, against hand values of
# the stand-in kit's physics: I = 1e-14 (exp(V / vt) - 1) with vt = kT/q at
# 27 C, the series resistor's KCL I = (V(1) - V(2)) / 100, PD = V I + 1e-12
# V^2 (the minimum conductance's share), and the small-signal current
# 1 / (100 + 1 / g) with g = (I + 1e-14) / vt (its 1 fF is negligible at
# 10 kHz). The noise run only has to end without error; the second
# junction kind, whose one noise source is the shot and thermal noise
# 2 q I + 4 k T g across it, gives with the resistor's 4 k T / R the output
# noise sqrt(2 q I + 4 k T g + 4 k T / R) / (1 / R + g) at V(2).
# A kit bipolar's noise listing: its rows are the kit's 18 noise sources,
# each with its own share, they add up to its TOTAL, and the devices'
# totals add up to the run's total output noise.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/kit.cir <<'DECK'
kit junction behind a resistor
V1 1 0 DC 0.6 AC 1
R1 1 2 100
D1 2 0 JMOD
.MODEL JMOD D (LEVEL=4)
.DC V1 0.5 0.7 0.1
.AC DEC 1 1k 10k
.TRAN 1u 2u
.NOISE V(2) V1 DEC 1 1k 10k
.OPTIONS NUMDGT=8
.PRINT DC V(1) V(2) I(D1) PD(D1)
.PRINT AC V(2) I(D1)
.PRINT TRAN V(2) I(D1) PD(D1)
.END
DECK
# With .OP and without .PRINT lines a run lists the operating point.
printf 'junction listing\nV1 1 0 DC 0.6 AC 1\nR1 1 2 100\nD1 2 0 JMOD\n.MODEL JMOD D (LEVEL=4)\n.AC DEC 1 1k 10k\n.OP\n.END\n' \
  > "$d"/listing.cir
cat > "$d"/noise.cir <<'DECK'
kit junction noise
V1 1 0 DC 0.6 AC 1
R1 1 2 100
D1 2 0 JMOD
.MODEL JMOD D (LEVEL=200)
.AC DEC 1 1k 10k
.NOISE V(2) V1
.OPTIONS NUMDGT=8
.PRINT NOISE ONOISE INOISE
.END
DECK
cat > "$d"/bipolar.cir <<'DECK'
kit bipolar noise
V1 1 0 DC 0.75 AC 1
VC 3 0 DC 5
R1 1 2 1k
RC 3 4 1k
Q1 4 2 0 QMX
.MODEL QMX NPN (LEVEL=2)
.AC DEC 1 1k 10k
.NOISE V(4) V1 1
.PRINT NOISE ONOISE INOISE
.END
DECK
printf 'kit.cir /D /A /T\nlisting.cir /A\nnoise.cir /A\nbipolar.cir /A\n' > "$d"/b.txt
run_batch
check='
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > tol * (b < 0 ? -b : b) + 1e-18 }
  BEGIN { vt = 1.380649e-23 * 300.15 / 1.602176634e-19 }'
rows "$d"/kit.DNO | awk "$check"'
  { n++; i = 1e-14 * (exp($3 / vt) - 1)
    # The junction law within what Newton leaves (the last step is not
    # re-evaluated); KCL to the digits the difference of two printed
    # voltages keeps, and the power to the printed digits.
    tol = 2e-3; bad = off($4, i); tol = 1e-4; bad = bad || off($4, ($2 - $3) / 100); tol = 1e-6
    if (bad || off($5, $3 * $4 + 1e-12 * $3 * $3)) {
      print "DC row " n ": " $0 " (want I " i ")"; exit 1 } }
  END { if (n != 3) { print "DC rows: " n; exit 1 } }'
# The bias point of the AC and transient runs: V1 = 0.6 V.
v=$(rows "$d"/kit.DNO | awk 'NR == 2 { print $3 }')
i=$(rows "$d"/kit.DNO | awk 'NR == 2 { print $4 }')
rows "$d"/kit.ANO | awk -v v="$v" -v i="$i" "$check"'
  { n++; tol = 1e-4; a = 1 / (100 + vt / (i + 1e-14))
    if (off($3, a) || off($2, 1 - 100 * a)) { print "AC row " n ": " $0 " (want " a ")"; exit 1 } }
  END { if (n != 2) { print "AC rows: " n; exit 1 } }'
rows "$d"/kit.TNO | awk -v v="$v" -v i="$i" "$check"'
  { n++; tol = 1e-9
    if (off($2, v) || off($3, i) || off($4, v * i + 1e-12 * v * v)) { print "TRAN row " n ": " $0; exit 1 } }
  END { if (n != 3) { print "TRAN rows: " n; exit 1 } }'
# The listing gives the junction its current and powers like any device.
awk '/^Diode Juncap JC_1 Operating Point Values/ { on = 1 } /^Resistor/ { on = 0 } on && $1 == "I" { i = $2 } on && $1 == "PD" { p = $2 }
     on && $1 == "PS" { s = $2 } END { if (i == "" || p == "" || s == "") exit 1
     if (i + 0 < 8.5392e-5 || i + 0 > 8.5394e-5 || p + 0 < 5.0506e-5 || p + 0 > 5.0507e-5 || s + 0 != 0) exit 1 }' \
  "$d"/listing.ANO || { echo "listing of D1:"; sed -n '/Juncap/,/^Resistor/p' "$d"/listing.ANO; exit 1; }
# The bias point solved by hand (Newton on the resistor's and the
# junction's currents, the minimum conductance included), then the noise.
rows "$d"/noise.ANO | awk '
  BEGIN { k = 1.3806226e-23; q = 1.6021918e-19; T = 300.15; vt = k * T / q; is = 1e-14; r = 100
    v = 0.6
    for (s = 0; s < 100; s++) {
      f = (0.6 - v) / r - is * (exp(v / vt) - 1) - 1e-12 * v
      v -= f / (-1 / r - is * exp(v / vt) / vt - 1e-12) }
    i = is * (exp(v / vt) - 1); g = is * exp(v / vt) / vt
    z = 1 / (1 / r + g + 1e-12); on = sqrt(2 * q * i + 4 * k * T * g + 4 * k * T / r) * z }
  function off(a, b) { e = (a - b) / b; if (e < 0) e = -e; return e > 1e-5 }
  { n++; if (off($2, on) || off($3, on * r / z)) { print "noise row " n ": " $0 " (want " on ", " on * r / z ")"; exit 1 } }
  END { if (n != 2) { print "noise rows: " n; exit 1 } }'
awk '/FREQUENCY =  1000 HZ/ { on = 1 } /FREQUENCY =  10000 HZ/ { on = 0 }
     on && /SQUARED NOISE/ { kit = ($0 ~ /TN_504/) }
     on && kit && $1 ~ /^(Rcc|Rbc|Rbv|Re|Ic|IavlCC|IavlBB|IavlBC|Ib|Ibfl|Ib3|Ib3fl|S1b1|S1b1fl|Iex|Iexfl|XIex|XIexfl|Isub|XIsub)$/ { groups += $2; rows++ }
     on && $1 == "TOTAL" && $2 ~ /E/ { for (i = 2; i <= NF; i++) sum += $i; if (kit) device = $2 }
     on && /^TOTAL OUTPUT NOISE VOLTAGE/ { total = $(NF - 2) }
     function off(a, b) { e = (a - b) / b; if (e < 0) e = -e; return e > 1e-5 }
     END { if (rows != 18 || off(groups, device) || off(sum, total)) {
             print "kit noise rows " rows ", their sum " groups ", device total " device ", all devices " sum ", run total " total
             exit 1 } }' "$d"/bipolar.ANO || { sed -n '/FREQUENCY =  1000 HZ/,/INOISE/p' "$d"/bipolar.ANO; exit 1; }

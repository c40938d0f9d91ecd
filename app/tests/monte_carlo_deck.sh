#!/bin/sh
# A 200-run Monte Carlo transient of two common-emitter stages in batch, on
# 1 and 32 run contexts. Each run measures the values it drew: RC1's
# resistance (LOT 5 %), RC2's, which a .define with a LOT tolerance gives
# (its draw makes the circuit again), the ratio of RB1 to RB2 (both LOT/1:
# one draw moves both) and the current gain of each transistor (no Early
# effect, so IC/IB is BF; one model, LOT/2 10 % shared, DEV 5 % per device).
# With SD=3 a tolerance is three standard deviations, so:
# - RC1 and RC2: mean 4.7k, standard deviation 235/3;
# - beta1: mean 100, standard deviation sqrt(10^2 + 5^2)/3;
# - beta1 - beta2: mean 0, standard deviation sqrt(2) x 5/3 (the LOT draw
#   cancels, the two DEV draws are independent);
# - RB1/RB2 exactly 4.7 in every run.
# Bound: every mean within 4 standard errors (sigma/sqrt(200)) of its own,
# every sample standard deviation within 20 % (4 standard errors of a
# standard deviation from 200 values, sigma/sqrt(400)) of the
# distribution's. The numeric outputs of 1 and 32 contexts are the same
# bytes, so are two runs with the same seed, and another seed differs.
# A run count of 0 makes one run, the options' text rewritten to 1.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/stage.cir <<'DECK'
Two common-emitter stages whose parts and transistor model vary
.OPTIONS SD=3
.define {LOT=5%} RV 4.7k
V1 VCC 0 DC 12
RB1 VCC B1 47k LOT/1=5%
RB2 B1 0 10k LOT/1=5%
RC1 VCC C1 4.7k LOT=5%
RE1 E1 0 1k
Q1 C1 B1 E1 QN
RB3 VCC B2 47k
RB4 B2 0 10k
RC2 VCC C2 {RV}
RE2 E2 0 1k
Q2 C2 B2 E2 QN
.MODEL QN NPN (IS=1e-14 BF=100 LOT/2=10% DEV=5%)
.TRAN 1u 4u
.MC 200 TRAN V(C1) YMAX SEED=4711
.MEASURE TRAN rc AVG (V(VCC)-V(C1))/I(RC1)
.MEASURE TRAN rdef AVG (V(VCC)-V(C2))/I(RC2)
.MEASURE TRAN ratio AVG ((V(VCC)-V(B1))/I(RB1))/(V(B1)/I(RB2))
.MEASURE TRAN beta1 AVG I(RC1)/(I(RB1)-I(RB2))
.MEASURE TRAN beta2 AVG I(RC2)/(I(RB3)-I(RB4))
.END
;$SpiceType=PSPICE
DECK
# A run without Monte Carlo after one with it starts from the nominal
# values again, a drawn .define included.
cat > "$d"/after.cir <<'DECK'
A divider whose upper resistor a toleranced .define gives
.define {LOT=20%} RV 1k
V1 IN 0 DC 1 AC 1
R1 IN OUT {RV}
R2 OUT 0 1k
.TRAN 1u 2u
.AC DEC 1 10 100
.MC 3 TRAN V(OUT) YMAX SEED=9
.MEASURE TRAN vt AVG V(OUT)
.MEASURE AC va FIND VM(OUT) AT=10
.END
DECK
# A DC sweep of a .PARAM makes the circuit again at every point: a run's
# drawn resistor stays the same over its sweep (V(OUT) at 2 V is twice that
# at 1 V), and the runs differ.
cat > "$d"/sweep.cir <<'DECK'
A divider swept by a parameter, its upper resistor toleranced
.PARAM VS=1
V1 IN 0 DC {VS}
R1 IN OUT 1k LOT=10%
R2 OUT 0 1k
.DC PARAM VS 0 2 1
.MC 3 DC V(OUT) YMAX SEED=5
.PRINT DC V(OUT)
.END
;$SpiceType=PSPICE
DECK
sed 's/SEED=4711/SEED=4712/' "$d"/stage.cir > "$d"/other.cir
sed 's/^\.MC 200 /.MC 0 /' "$d"/stage.cir > "$d"/zero.cir
run() {  # contexts, folder, decks...
  n=$1 dir=$2
  shift 2
  mkdir -p "$d"/home$n/.local/share/orvx "$d"/$dir
  printf '[Main]\nFILETYPE=ORVX.DAT\nVERSION=11.00.00\n[Preferences]\nNumberOfProcessorsToUse=%s\nUseThreads=Yes\n' "$n" \
    > "$d"/home$n/.local/share/orvx/orvx.dat
  : > "$d"/$dir/runs.txt
  for deck in "$@"; do
    cp "$d"/$deck "$d"/$dir/
    printf '%s /T\n' "$deck" >> "$d"/$dir/runs.txt
  done
  (cd "$d"/$dir && HOME="$d"/home$n XDG_DATA_HOME= "$program" @runs.txt >/dev/null)
  grep -q 'Total runs with Error/Warnings 0' "$d"/$dir/runs.DOC || { cat "$d"/$dir/runs.DOC; exit 1; }
}
run 1 one stage.cir other.cir after.cir
# Zero runs: one run, the options say so, and the report warns of it.
cp "$d"/zero.cir "$d"/one/
echo 'zero.cir /T' > "$d"/one/zero.txt
(cd "$d"/one && HOME="$d"/home1 XDG_DATA_HOME= "$program" @zero.txt >/dev/null)
grep -q '^Warning The number of runs is outside 1 to 100000: 1 runs are made' "$d"/one/zero.DOC ||
  { cat "$d"/one/zero.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 1' "$d"/one/zero.DOC || { cat "$d"/one/zero.DOC; exit 1; }
cp "$d"/sweep.cir "$d"/one/
printf 'after.cir /T /A\nsweep.cir /D\n' > "$d"/one/after.txt
(cd "$d"/one && HOME="$d"/home1 XDG_DATA_HOME= "$program" @after.txt >/dev/null)
[ "$(grep -c '^VT ' "$d"/one/after.TNO)" -eq 3 ] || { echo "expected 3 transient runs"; exit 1; }
[ "$(grep '^VA ' "$d"/one/after.ANO)" = "VA   5.00000E-001" ] || { grep '^VA ' "$d"/one/after.ANO; exit 1; }
awk '/Waveform Values/ { n++ } n > 0 && $1 + 0 == 1 && NF == 2 { one[n] = $2 + 0 }
     n > 0 && $1 + 0 == 2 && NF == 2 { two[n] = $2 + 0 }
     END { if (n != 3) { print n " swept runs"; exit 1 }
           for (i = 1; i <= 3; i++) { r = two[i] / one[i]; if (r < 2 - 1e-5 || r > 2 + 1e-5) { print "run " i ": " one[i] " " two[i]; exit 1 } }
           if (one[1] == one[2] || one[2] == one[3]) { print "the runs drew the same"; exit 1 } }' "$d"/one/sweep.DNO
run 32 many stage.cir
run 1 again stage.cir
cmp "$d"/one/stage.TNO "$d"/many/stage.TNO || { diff "$d"/one/stage.TNO "$d"/many/stage.TNO | head -20; exit 1; }
# The context array holds two per processor: 32 contexts from 16 processors.
last=31
[ "$(getconf _NPROCESSORS_ONLN)" -ge 16 ] || last=1
[ -e "$d"/many/stage_cir.inx$last ] || { echo "the 32-context run used too few contexts"; ls "$d"/many; exit 1; }
cmp "$d"/one/stage.TNO "$d"/again/stage.TNO || { echo "the same seed gave other cases"; exit 1; }
if cmp -s "$d"/one/stage.TNO "$d"/one/other.TNO; then echo "another seed gave the same cases"; exit 1; fi
awk '
  function check(name, n, s, q, mu, sigma,   m, sd) {
    m = s / n; sd = sqrt(q / n - m * m)
    printf "%-6s n=%d mean=%.4g (%.4g) sd=%.4g (%.4g)\n", name, n, m, mu, sd, sigma
    if (n != 200) { print name ": " n " runs"; bad = 1 }
    if ((m - mu) ^ 2 > (4 * sigma / sqrt(n)) ^ 2) { print name ": mean off"; bad = 1 }
    if (sd < 0.8 * sigma || sd > 1.2 * sigma) { print name ": spread off"; bad = 1 }
  }
  $1 == "RC" { n1++; s1 += $2; q1 += $2 * $2 }
  $1 == "RDEF" { n2++; s2 += $2; q2 += $2 * $2 }
  $1 == "BETA1" { b = $2 + 0; n3++; s3 += b; q3 += b * b }
  $1 == "BETA2" { e = b - $2; n4++; s4 += e; q4 += e * e }
  $1 == "RATIO" { if ($2 + 0 < 4.7 - 1e-5 || $2 + 0 > 4.7 + 1e-5) { print "ratio " $2; bad = 1 } nr++ }
  END {
    check("RC1", n1, s1, q1, 4700, 235 / 3)
    check("RC2", n2, s2, q2, 4700, 235 / 3)
    check("beta1", n3, s3, q3, 100, sqrt(125) / 3)
    check("b1-b2", n4, s4, q4, 0, sqrt(2) * 5 / 3)
    if (nr != 200) { print nr " ratios"; bad = 1 }
    exit bad
  }' "$d"/one/stage.TNO
[ "$(grep -c '^RC ' "$d"/one/zero.TNO)" -eq 1 ] || { echo "zero runs made $(grep -c '^RC ' "$d"/one/zero.TNO)"; exit 1; }
grep -q '^Number of Runs  *1$' "$d"/one/zero.TNO || { grep 'Number of Runs' "$d"/one/zero.TNO; exit 1; }
echo "200 runs agree with their distributions on 1 and 32 contexts"

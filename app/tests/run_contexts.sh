#!/bin/sh
# A stepped deck (five cases) and a temperature list (five temperatures) run
# in batch with the run-threads preference at 1, 2 and 4 contexts: the
# transient, AC and DC numeric outputs of the several-context runs are
# byte for byte those of the one-context run (the same branches in the same
# order, the waveform tables and .MEASURE results of every case, a printed
# curve over a result and a measurement mixing a quantity with a result,
# both computed from the stored points of each case), and the
# later contexts did generate the circuit (their library index files).
# A nested DC sweep (five values of the second variable, more than some
# runs have contexts) runs its cases beside each other too: every case's
# title stays with its rows, in case order, run after run.
# A stepped ring oscillator's first case is the unstepped ring, point for
# point, on any number of contexts; so is a stepped periodic steady state's.
# The report's run lines count the same solver work on any number of them.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/stepped.cir <<'DECK'
Stepped RC: printed waveforms and measurements per case
V1 IN 0 PULSE(0 1 0 1u 1u 1m 2m) AC 1
R1 IN OUT {RV}
C1 OUT 0 1u
RL OUT 0 10k
.PARAM RV=1k
.TRAN 50u 2m
.AC DEC 5 10 100k
.DC V1 0 2 0.5
.STEP PARAM RV LIST 500 1k 2k 3k 5k
.PRINT TRAN V(OUT) VMAX*V(OUT)
.PRINT AC VDB(OUT)
.PRINT DC V(OUT)
.MEASURE TRAN vmax MAX V(OUT)
.MEASURE TRAN trise TRIG V(OUT) VAL=0.05 RISE=1 TARG V(OUT) VAL=0.12 RISE=1
.MEASURE TRAN vlow MIN V(OUT)-VMAX
.END
DECK
cat > "$d"/temperatures.cir <<'DECK'
Temperature list: a diode and a resistor with a temperature coefficient
V1 IN 0 PULSE(0 2 0 10u 10u 0.5m 1m) AC 1
R1 IN A 1k TC=0.004
D1 A OUT DMOD
C1 OUT 0 100n
R2 OUT 0 2k
.MODEL DMOD D(IS=1e-14 N=1.5 RS=5 CJO=2p)
.TEMP 0 27 50 75 100
.TRAN 10u 1m
.AC DEC 5 100 1meg
.DC V1 0 2 0.25
.PRINT TRAN V(OUT)
.PRINT AC VM(OUT)
.PRINT DC V(OUT)
.MEASURE TRAN vavg AVG V(OUT) FROM=0.2m TO=0.8m
.END
DECK
cat > "$d"/nested.cir <<'DECK'
Nested DC sweep: a bridge read by a controlled source
V1 IN 0 DC 0
V2 REF 0 DC 0
R1 IN A 1k
R2 A 0 2k
R3 A REF 1.5k
R4 IN B 2k
R5 B 0 1k
E1 OUT 0 A B 10
RL OUT 0 10k
.DC V1 0 2 0.5 V2 0 4 1
.PRINT DC V(A) V(OUT) I(V1)
.END
DECK
# A ring of 61 MOS inverters whose load is stepped, and the same ring
# unstepped: its operating point needs more than plain Newton, so a case on a
# regenerated circuit that took another road to it would start elsewhere.
awk 'BEGIN {
  print "Ring oscillator, stepped load"
  print "VS VDD 0 DC 3.3"
  print ".MODEL NM NMOS (LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 LAMBDA=0.04 PHI=0.7 CGSO=0.3N CGDO=0.3N CJ=0.5M)"
  print ".MODEL PM PMOS (LEVEL=1 VTO=-0.7 KP=50U GAMMA=0.5 LAMBDA=0.05 PHI=0.7 CGSO=0.3N CGDO=0.3N CJ=0.5M)"
  print ".PARAM CL=2f"
  for (k = 0; k < 61; k++) {
    b = "S" ((k + 1) % 61)
    print "MN" k " " b " S" k " 0 0 NM L=1U W=2U AD=4P AS=4P"
    print "MP" k " " b " S" k " VDD VDD PM L=1U W=4U AD=8P AS=8P"
    print "C" k " " b " 0 {CL}"
  }
  print ".IC V(S0)=0"
  print ".TRAN 0.1n 20n UIC"
  print ".PRINT TRAN V(S0) V(S30)"
}' > "$d"/ring_plain.cir
{ cat "$d"/ring_plain.cir; printf '.STEP PARAM CL LIST 2f 4f\n.END\n'; } > "$d"/ring.cir
echo .END >> "$d"/ring_plain.cir
# A rectifier's periodic steady state for three stepped loads, and the
# first load alone: every case prints and measures its settled period.
cat > "$d"/pss_single.cir <<'DECK'
Half-wave rectifier: periodic steady state
V1 IN 0 SIN(0 10 1k)
D1 IN OUT DR
C1 OUT 0 100u
RL OUT 0 {RV}
.PARAM RV=1k
.MODEL DR D(IS=1e-14 RS=1 CJO=10p)
.TRAN 5u 1m 0 5u
.PSS N=1 I=10 E=1u
.PRINT TRAN V(OUT)
.MEAS TRAN VMIN MIN V(OUT)
.END
DECK
sed 's/^\.PARAM RV=1k$/&\n.STEP PARAM RV LIST 1k 500 2k/' "$d"/pss_single.cir > "$d"/pss.cir
printf 'stepped.cir /T /A /D\ntemperatures.cir /T /A /D\nnested.cir /D\nring.cir /T\nring_plain.cir /T\npss.cir /T\npss_single.cir /T\n' > "$d"/runs.txt
for n in 1 2 4; do
  mkdir -p "$d"/home$n/.local/share/orvx "$d"/run$n
  printf '[Main]\nFILETYPE=ORVX.DAT\nVERSION=11.00.00\n[Preferences]\nNumberOfProcessorsToUse=%s\nUseThreads=Yes\n' "$n" \
    > "$d"/home$n/.local/share/orvx/orvx.dat
  cp "$d"/stepped.cir "$d"/temperatures.cir "$d"/nested.cir "$d"/ring.cir "$d"/ring_plain.cir "$d"/pss.cir \
    "$d"/pss_single.cir "$d"/runs.txt "$d"/run$n/
  (cd "$d"/run$n && HOME="$d"/home$n XDG_DATA_HOME= "$program" @runs.txt >/dev/null)
  grep -q 'Total runs with Error/Warnings 0' "$d"/run$n/runs.DOC || { cat "$d"/run$n/runs.DOC; exit 1; }
done
# Five cases of each deck, each with its title and measurements.
[ "$(grep -c '^Stepping RV=' "$d"/run1/stepped.TNO)" -eq 5 ] || { echo "expected 5 stepped cases"; exit 1; }
[ "$(grep -c '^Stepping TEMP=' "$d"/run1/temperatures.TNO)" -eq 5 ] || { echo "expected 5 temperatures"; exit 1; }
# Each title of the nested sweep directly above its own table.
awk '/^\*\*\* +V2=[0-4] +\*\*\*$/ { t = NR } NR == t + 2 && /^Waveform Values$/ { n++ }
     END { if (n != 5) { print n " of 5 V2 titles above their tables"; exit 1 } }' "$d"/run1/nested.DNO
[ "$(grep -c '^TRISE ' "$d"/run1/stepped.TNO)" -eq 5 ] || { echo "expected 5 TRISE results"; exit 1; }
if grep -q '^TRISE  *Error' "$d"/run1/stepped.TNO; then echo "a TRISE result failed"; exit 1; fi
# V(OUT) starts at 0 in every case, so its lowest value less the case's
# maximum is minus that maximum (read at the stored points of the case).
awk '$1 == "VMAX" { m[++a] = $2 } $1 == "VLOW" { l[++b] = $2 }
     END { if (a != 5 || b != 5) { print "VMAX/VLOW rows: " a " " b; exit 1 }
           for (i = 1; i <= 5; i++) { d = m[i] + l[i]; if (d < 0) d = -d
             if (d > 1e-5 * m[i]) { print "case " i ": VLOW " l[i] " is not -VMAX " m[i]; exit 1 } } }' \
  "$d"/run4/stepped.TNO
# The ring's first case is the unstepped ring, point for point.
table() { awk '/^Waveform Values/ { n++ } n == 1 && /^ +[-0-9]/' "$1"; }
table "$d"/run1/ring.TNO > "$d"/ring_case0.txt
table "$d"/run1/ring_plain.TNO > "$d"/ring_plain.txt
[ -s "$d"/ring_plain.txt ] || { echo "no ring table"; exit 1; }
cmp "$d"/ring_case0.txt "$d"/ring_plain.txt || { diff "$d"/ring_case0.txt "$d"/ring_plain.txt | head -20; exit 1; }
# So is the steady state's first case the deck alone, its measurement too.
table "$d"/run1/pss.TNO > "$d"/pss_case0.txt
table "$d"/run1/pss_single.TNO > "$d"/pss_single.txt
cmp "$d"/pss_case0.txt "$d"/pss_single.txt || { diff "$d"/pss_case0.txt "$d"/pss_single.txt | head -20; exit 1; }
[ "$(grep -m1 '^VMIN ' "$d"/run1/pss.TNO)" = "$(grep '^VMIN ' "$d"/run1/pss_single.TNO)" ] ||
  { grep '^VMIN ' "$d"/run1/pss.TNO "$d"/run1/pss_single.TNO; exit 1; }
for n in 2 4; do
  for f in stepped.TNO stepped.ANO stepped.DNO temperatures.TNO temperatures.ANO temperatures.DNO nested.DNO ring.TNO pss.TNO; do
    cmp "$d"/run1/$f "$d"/run$n/$f || { diff "$d"/run1/$f "$d"/run$n/$f | head -20; exit 1; }
  done
  [ -e "$d"/run$n/stepped_cir.inx$((n - 1)) ] || { echo "context $((n - 1)) generated nothing"; ls "$d"/run$n; exit 1; }
done
# The cases of the nested sweep race each other: run it a few more times.
for i in 1 2 3; do
  (cd "$d"/run4 && printf 'nested.cir /D\n' > again.txt && HOME="$d"/home4 XDG_DATA_HOME= "$program" @again.txt >/dev/null)
  cmp "$d"/run1/nested.DNO "$d"/run4/nested.DNO || { diff "$d"/run1/nested.DNO "$d"/run4/nested.DNO | head -20; exit 1; }
done
[ ! -e "$d"/run1/stepped_cir.inx1 ] || { echo "a one-context run used a second context"; exit 1; }
# The report's run lines count the solver's work of every case, whichever
# context ran it: iterations, rejected time steps and solutions are those of
# the one-context run, and the stepped decks have some of each.
figures() { awk -v run="$2" '$1 == run && $2 ~ /^[/]/ { print $1, $2, $4, $5, $6 }' "$1"; }
for run in stepped.cir ring.cir; do
  one=$(figures "$d"/run1/runs.DOC $run)
  echo "$one" | awk '{ if ($3 == 0 || $5 == 0) { print "no iterations or solutions: " $0; exit 1 } }'
  for n in 2 4; do
    [ "$(figures "$d"/run$n/runs.DOC $run)" = "$one" ] || { figures "$d"/run$n/runs.DOC $run; echo "against $one"; exit 1; }
  done
done
figures "$d"/run1/runs.DOC ring.cir | awk '$2 == "/T" && $4 == 0 { print "no rejected steps in the ring"; exit 1 }'
echo "identical over 1, 2 and 4 contexts"

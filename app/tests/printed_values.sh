#!/bin/sh
# Runs an RC low-pass deck with .PRINT lines through the built program in
# batch (a transient step and an AC sweep) and compares the sampled values
# of the numeric output files with ngspice's print of the same decks: the
# transient within 0.5% of the waveform's range at every row, the AC sweep
# within 0.01 dB and 0.1 degree, the noise sweep's output and input noise
# within 0.1%. Exit 77 (skipped) without ngspice unless
# ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
. "$(dirname "$0")/ngspice_env.sh"
cat > "$d"/step.cir <<'DECK'
RC low-pass step
V1 IN 0 PULSE(0 1 0 1u 1u 10m 20m)
R1 IN OUT 1k
C1 OUT 0 1u
.TRAN 20u 5m
.PRINT TRAN V(OUT) I(R1)
.END
DECK
cat > "$d"/sweep.cir <<'DECK'
RC low-pass sweep
V1 IN 0 AC 1
R1 IN OUT 1k
C1 OUT 0 1u
.AC DEC 10 10 100k
.PRINT AC DB(V(OUT)) PH(V(OUT))
.END
DECK
cat > "$d"/noise.cir <<'DECK'
RC low-pass noise
V1 IN 0 AC 1
R1 IN OUT 1k
C1 OUT 0 1u
.AC DEC 10 10 100k
.NOISE V(OUT) V1
.PRINT NOISE ONOISE INOISE
.END
DECK
cat > "$d"/noise_ng.cir <<'DECK'
RC low-pass noise
V1 IN 0 AC 1
R1 IN OUT 1k
C1 OUT 0 1u
.noise v(out) v1 dec 10 10 100k
.control
run
setplot noise1
print onoise_spectrum inoise_spectrum
.endc
.end
DECK
cat > "$d"/temps.cir <<'DECK'
RC low-pass at two temperatures
V1 IN 0 PULSE(0 1 0 1u 1u 10m 20m)
R1 IN OUT 1k TC=0.01
C1 OUT 0 1u
.TEMP 27 77
.TRAN 0.5m 1m
.PRINT TRAN V(OUT)
.END
DECK
cat > "$d"/ic.cir <<'DECK'
RC discharge from an initial condition
R1 OUT 0 1k
C1 OUT 0 1u
.IC V(OUT)=1
.TRAN 0.5m 2m 0 10u
.PRINT TRAN V(OUT)
.END
DECK
printf 'step.cir /T\nsweep.cir /A\nnoise.cir /A\ntemps.cir /T\nic.cir /T\n' > "$d"/batch.txt
(cd "$d" && HOME="$d" "$program" @batch.txt >/dev/null)
# The initial condition holds V(OUT) at 1 V for the operating point; then
# the capacitor discharges: exp(-t / (R C)) by hand.
awk '/^Waveform Values/ { on = 1; next }
     on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ {
       want = exp(-$1 / 1e-3); d = $2 - want; if (d < 0) d = -d; n++
       if (d > 0.005) { print "initial condition row " $1 ": " $2 " vs " want; exit 1 } }
     END { if (n != 5) { print "initial condition rows: " n; exit 1 }
           print "initial condition: the discharge within 0.005 of the hand values" }' "$d"/ic.TNO
# Each temperature is a branch with its framed title and its own table; at
# 1 ms V(OUT) = 1 - exp(-(1m - 0.5u) / (R C)) by hand, R = 1k (1 + 0.01 (T - 27)).
awk '/^\*\*\* +Temperature=/ { split($2, a, "="); temp = a[2]; titles++ }
     $1 == "1.00000E-03" && temp != "" { v[temp] = $2 }
     END {
       if (titles != 2) { print "branch titles: " titles; exit 1 }
       n = split("27 77", list, " ")
       for (i = 1; i <= n; i++) {
         t = list[i]; r = 1000 * (1 + 0.01 * (t - 27)); want = 1 - exp(-(1e-3 - 0.5e-6) / (r * 1e-6))
         d = v[t] - want; if (d < 0) d = -d
         if (v[t] == "" || d > 0.005) { print "T=" t ": " v[t] " vs " want; exit 1 }
       }
       print "temperatures: two branches within 0.005 of the hand values"
     }' "$d"/temps.TNO
# ngspice prints on the same rows: the transient interpolated at every
# TSTEP, the sweep at its own points (phase in radians).
sed -e 's/^\.END/.OPTIONS INTERP\n.END/' -e 's/I(R1)/I(V1)/' "$d"/step.cir > "$d"/step_ng.cir
sed 's/^\.PRINT AC .*/.PRINT AC VDB(OUT) VP(OUT)/' "$d"/sweep.cir > "$d"/sweep_ng.cir
(cd "$d" && ngspice -b step_ng.cir > step_ng.txt 2>/dev/null && ngspice -b sweep_ng.cir > sweep_ng.txt 2>/dev/null)
# (ngspice ends a batch run with a control block with a non-zero code)
(cd "$d" && ngspice -b noise_ng.cir > noise_ng.txt 2>/dev/null) || true
theirs() {
  awk '$1 ~ /^[0-9]+$/ && NF >= 3 { $1 = ""; print }' "$1"
}
rows "$d"/step.TNO > "$d"/step_ours.txt
theirs "$d"/step_ng.txt > "$d"/step_theirs.txt
rows "$d"/sweep.ANO > "$d"/sweep_ours.txt
theirs "$d"/sweep_ng.txt > "$d"/sweep_theirs.txt
rows "$d"/noise.ANO > "$d"/noise_ours.txt
theirs "$d"/noise_ng.txt > "$d"/noise_theirs.txt
# Columns: our T, V(OUT), I(R1), then ngspice's time, v(out), i(v1) (the
# current into the source's plus node: minus ours).
paste "$d"/step_ours.txt "$d"/step_theirs.txt | awk '
  { n++; x[n] = $1; a[n] = $2; c[n] = $3; t[n] = $4; b[n] = $5; e[n] = -$6
    if (n == 1 || $5 > hi) hi = $5; if (n == 1 || $5 < lo) lo = $5
    if (n == 1 || -$6 > ihi) ihi = -$6; if (n == 1 || -$6 < ilo) ilo = -$6 }
  END {
    if (n != 251) { print "transient rows: " n; exit 1 }
    for (i = 1; i <= n; i++) {
      dx = x[i] - t[i]; if (dx < 0) dx = -dx
      d = a[i] - b[i]; if (d < 0) d = -d
      g = c[i] - e[i]; if (g < 0) g = -g
      if (d / (hi - lo) > worst) worst = d / (hi - lo)
      if (g / (ihi - ilo) > worst) worst = g / (ihi - ilo)
      if (dx > 1e-12 || d > 0.005 * (hi - lo) || g > 0.005 * (ihi - ilo)) {
        print "transient row " i ": " x[i] " " a[i] " " c[i] " vs " t[i] " " b[i] " " e[i]; exit 1 }
    }
    printf "transient: %d rows, worst %.3g of the range\n", n, worst
  }'
paste "$d"/sweep_ours.txt "$d"/sweep_theirs.txt | awk '
  { n++
    f = $1 - $4; if (f < 0) f = -f
    g = $2 - $5; if (g < 0) g = -g
    p = $3 - $6 * 180 / 3.14159265358979; if (p < 0) p = -p
    if (g > wg) wg = g; if (p > wp) wp = p
    if (f > 1e-5 * $4 || g > 0.01 || p > 0.1) { print "AC row " n ": " $0; bad = 1; exit 1 } }
  END {
    if (bad) exit 1
    if (n != 41) { print "AC rows: " n; exit 1 }
    printf "AC: %d rows, worst %.3g dB, %.3g degrees\n", n, wg, wp
  }'
paste "$d"/noise_ours.txt "$d"/noise_theirs.txt | awk '
  function rel(a, b) { d = a - b; if (d < 0) d = -d; return b == 0 ? d : d / (b < 0 ? -b : b) }
  { n++
    r = rel($2, $5); if (rel($3, $6) > r) r = rel($3, $6); if (r > worst) worst = r
    if (rel($1, $4) > 1e-5 || r > 1e-3) { print "noise row " n ": " $0; bad = 1; exit 1 } }
  END {
    if (bad) exit 1
    if (n != 41) { print "noise rows: " n; exit 1 }
    printf "noise: %d rows, worst %.3g relative\n", n, worst
  }'

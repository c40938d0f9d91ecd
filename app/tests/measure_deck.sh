#!/bin/sh
# .MEASURE statements run in batch. First against values derived by hand
# (within 0.1 %): a stepped deck, an AC sweep that prints nothing, a
# printed curve over a result, a measurement block with texts mixing
# circuit quantities and results, a window bound named by a .PARAM and a
# subcircuit's measurements. Then the measurement example deck: its
# "Measurement Values" against the results of ngspice's .meas on the same
# deck (within 0.1 % and the ngspice value's own distance from the hand
# value) and against the hand values (within 0.1 %): the RC
# stage's 10-90 % rise time tau ln 9, its half-way time t0 + tau ln 2, its
# value at 2 ms, its average and RMS over 1-5 ms; the RLC stage's overshoot
# 1 + exp(-alpha pi / wd), its first trough 1 - exp(-2 alpha pi / wd), the
# peak to peak value and the second rising crossing of 1 V at
# t0 + (3 pi - atan(wd / alpha)) / wd. Last the AC sweep's results against
# ngspice's .meas of the same sweep (within 0.1 %).
# Exit 77 (skipped) after the hand checks without ngspice unless
# ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
examples="$2"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
# Without ngspice: hand values only. A stepped deck (each case generated
# anew keeps the run's measurements; the rise time tau ln 9 per case) and an
# AC sweep that prints nothing (the -3 dB frequency 1 / (2 pi R C), the gain
# at 1 kHz in dB and the magnitude of the complex V(OUT) there; the
# transient statement is not one of its measurements).
cat > "$d"/steps.cir <<'DECK'
RC steps measured
V1 IN 0 PULSE(0 1 0.1m 1n 1n 10 20)
R1 IN OUT {RV}
C1 OUT 0 1u
.PARAM RV=1k
.STEP PARAM RV LIST 1k 2k 3k
.TRAN 10u 8m 0 10u
.PRINT TRAN V(OUT)
.MEAS TRAN RISE TRIG V(OUT) VAL=0.1 RISE=1 TARG V(OUT) VAL=0.9 RISE=1
.MEAS TRAN DBL PARAM='2*RISE'
.END
DECK
cat > "$d"/sweep.cir <<'DECK'
RC low-pass sweep measured
V1 IN 0 AC 1
R1 IN OUT 1k
C1 OUT 0 1u
.AC DEC 20 10 100k
.MEAS AC F3DB WHEN DB(V(OUT))=-3.0103 FALL=1
.MEAS AC G1K FIND DB(V(OUT)) AT=1k
.MEAS AC V1K FIND V(OUT) AT=1k
.MEAS AC F3G WHEN DB(V(OUT))-G1K=-3 FALL=1
.MEAS TRAN NOTHERE MAX V(OUT)
.END
DECK
# A printed curve over a result is computed again with it after the branch,
# its circuit quantities read at each stored point: AVGV * T and
# AVGV * V(OUT) at 2 ms, AVGV = 1 - tau / 1m (exp(-0.9) - exp(-1.9)).
cat > "$d"/curve.cir <<'DECK'
RC with a curve over a measurement
V1 IN 0 PULSE(0 1 0.1m 1n 1n 10 20)
R1 IN OUT 1k
C1 OUT 0 1u
.TRAN 0.5m 3m 0 10u
.PRINT TRAN V(OUT) AVGV*T AVGV*V(OUT)
.MEAS TRAN AVGV AVG V(OUT) FROM=1m TO=2m
.END
DECK
# A measurement block called with one argument (its level by default) and
# with two, and applied by AUTO_ADD to each printed curve (V(IN) crosses
# 0.5 half-way up its 1 ns edge), and texts that mix circuit quantities with
# results (read at each stored point): HALF = t0 + tau ln 2, QUART = t0 + tau ln 4/3,
# MIX = 0 - 1000 HALF (V(OUT) starts at 0), CR where V(IN) - V(OUT) =
# exp(-(t - t0) / tau) falls to 1000 HALF.
cat > "$d"/blocks.cir <<'DECK'
RC with a measurement block and mixed texts
V1 IN 0 PULSE(0 1 0.1m 1n 1n 10 20)
R1 IN OUT 1k
C1 OUT 0 1u
.TRAN 0.5m 3m 0 10u
.PRINT TRAN V(OUT) V(IN)
.BEGIN_MEASURE CROSSAT(sig, lvl=0.5) AUTO_ADD
.MEASURE CROSSAT WHEN sig=lvl RISE=1
.END_MEASURE
.MEAS TRAN HALF PARAM CROSSAT(V(OUT))
.MEAS TRAN QUART PARAM CROSSAT(V(OUT),0.25)
.MEAS TRAN MIX MIN V(OUT)-HALF*1000
.MEAS TRAN CR WHEN V(IN)-V(OUT)=HALF*1000 FALL=1
.END
DECK
# Values found AT a log sweep's ends (its first frequency is a power of the
# step and misses 1k by its last digit) and the magnitude and dB forms of
# voltages and currents: |H| = 1 / sqrt(1 + (2 pi f R C)^2) at 1 kHz and
# 1 MHz, |I(R1)| = |H| 2 pi f C, least at 1 kHz, most at 1 MHz.
cat > "$d"/ends.cir <<'DECK'
RC low-pass measured at its sweep ends
V1 IN 0 DC 0 AC 1
R1 IN OUT 1k
C1 OUT 0 1u
.AC OCT 10 1k 1meg
.MEAS AC VLOW FIND VM(OUT) AT=1k
.MEAS AC VHIGH FIND V(OUT) AT=1meg
.MEAS AC GLOW FIND VDB(OUT) AT=1k
.MEAS AC IMN MIN IM(R1)
.MEAS AC IMX MAX IM(R1)
.END
DECK
# A window bound named by a .PARAM puts its breakpoint where the parameter
# says (the run takes no step of its own there): the least V(OUT) over
# 1-2 ms is its value at 1 ms, 1 - exp(-1), and its integral over the window
# tau (1 ms / tau - exp(-1) + exp(-2)).
cat > "$d"/window.cir <<'DECK'
RC measured over a window named by a parameter
.PARAM TW=1m
V1 IN 0 PULSE(0 1 0 1n 1n 10 20)
R1 IN OUT 1k
C1 OUT 0 1u
.TRAN 10u 3m
.MEAS TRAN WMIN MIN V(OUT) FROM=TW TO=2m
.MEAS TRAN WINT INTEG V(OUT) FROM=TW TO=2m
.END
DECK
# A subcircuit's measurements measure in its instance, under the
# instance's name: X1.BMAX is the top level's OUT through the pin B,
# 2 (1 - exp(-2.9)) at 3 ms, and X1.CMAX the instance's own C at 3 V where
# the top level's C is 1 V.
cat > "$d"/subckt.cir <<'DECK'
RC in a subcircuit measured
V1 IN 0 PULSE(0 2 0.1m 1n 1n 10 20)
V3 C 0 1
R3 C 0 1k
X1 IN OUT STAGE
.SUBCKT STAGE A B
R1 A B 1k
C1 B 0 1u
V2 C 0 3
R2 C 0 1k
.MEAS TRAN BMAX MAX V(B)
.MEAS TRAN CMAX MAX V(C)
.ENDS
.TRAN 10u 3m 0 10u
.MEAS TRAN OUTMAX MAX V(OUT)
.MEAS TRAN CTOP MAX V(C)
.END
DECK
printf 'steps.cir /T\nsweep.cir /A\ncurve.cir /T\nblocks.cir /T\nends.cir /A\nwindow.cir /T\nsubckt.cir /T\n' > "$d"/hand.txt
(cd "$d" && HOME="$d" "$program" @hand.txt >/dev/null)
grep -q 'Total runs with Error/Warnings 0' "$d"/hand.DOC || { cat "$d"/hand.DOC; exit 1; }
awk '/^\.Measure$/ { on = 1; next } on && $1 == "Name" { next } on && NF == 0 { on = 0 } on { print $1, $2 }' \
  "$d"/steps.TNO "$d"/sweep.ANO "$d"/blocks.TNO "$d"/window.TNO | awk '
  BEGIN { pi = atan2(0, -1); split("1000 2000 3000", r, " ")
          want["F3DB"] = 1 / (2 * pi * 1e3 * 1e-6); want["G1K"] = -10 * log(1 + (2 * pi * 1e3 * 1e-3) ^ 2) / log(10)
          want["V1K"] = 1 / sqrt(1 + (2 * pi * 1e3 * 1e-3) ^ 2)
          want["F3G"] = want["F3DB"] * sqrt(10 ^ ((3 - want["G1K"]) / 10) - 1)
          want["HALF"] = 1e-4 + 1e-3 * log(2); want["QUART"] = 1e-4 + 1e-3 * log(4 / 3)
          want["CROSSAT(V(OUT),0.5)"] = want["HALF"]; want["CROSSAT(V(OUT),0.25)"] = want["QUART"]
          want["CROSSAT(V(IN),0.5)"] = 1e-4 + 0.5e-9
          want["MIX"] = -1000 * want["HALF"]; want["CR"] = 1e-4 - 1e-3 * log(1000 * want["HALF"])
          want["WMIN"] = 1 - exp(-1); want["WINT"] = 1e-3 * (1 - exp(-1) + exp(-2)) }
  $1 == "RISE" { n++; w = r[n] * 1e-6 * log(9) }
  $1 == "DBL" { w = 2 * r[n] * 1e-6 * log(9) }
  $1 in want { w = want[$1] }
  { e = ($2 - w) / w; if (e < 0) e = -e; rows++
    printf "%-5s %s hand %.6e (%.4f%%)\n", $1, $2, w, 100 * e; if (e > 0.001) bad = 1 }
  END { if (rows != 19) { print "rows: " rows; bad = 1 } exit bad }'
awk '/^\.Measure$/ { on = 1; next } on && $1 == "Name" { next } on && NF == 0 { on = 0 } on { print $1, $2 }' \
  "$d"/subckt.TNO | awk '
  BEGIN { want["OUTMAX"] = 2 * (1 - exp(-2.9)); want["X1.BMAX"] = want["OUTMAX"]; want["X1.CMAX"] = 3
          want["CTOP"] = 1 }
  { name = toupper($1) }
  name in want { w = want[name]; e = ($2 - w) / w; if (e < 0) e = -e; n++
    printf "%-7s %s hand %.6e (%.4f%%)\n", $1, $2, w, 100 * e; if (e > 0.001) bad = 1 }
  END { if (n != 4) { print "subcircuit rows: " n; bad = 1 } exit bad }'
awk '/^\.Measure$/ { on = 1; next } on && $1 == "Name" { next } on && NF == 0 { on = 0 } on { print $1, $2 }' \
  "$d"/ends.ANO | awk '
  function h(f) { return 1 / sqrt(1 + (2 * pi * f * 1e-3) ^ 2) }
  BEGIN { pi = atan2(0, -1)
          want["VLOW"] = h(1e3); want["VHIGH"] = h(1e6); want["GLOW"] = 20 * log(h(1e3)) / log(10)
          want["IMN"] = h(1e3) * 2 * pi * 1e3 * 1e-6; want["IMX"] = h(1e6) * 2 * pi * 1e6 * 1e-6 }
  $1 in want { w = want[$1]; e = ($2 - w) / w; if (e < 0) e = -e; n++
    printf "%-5s %s hand %.6e (%.4f%%)\n", $1, $2, w, 100 * e; if (e > 0.001) bad = 1 }
  END { if (n != 5) { print "sweep end rows: " n; bad = 1 } exit bad }'
awk '/^Waveform Values/ { on = 1 } on && $1 == "2.00000E-03" { v = $3; u = $4 }
     END { a = 1 - (exp(-0.9) - exp(-1.9)); w = 2e-3 * a; e = (v - w) / w; if (e < 0) e = -e
           x = a * (1 - exp(-1.9)); f = (u - x) / x; if (f < 0) f = -f
           printf "AVGV*T at 2 ms %s hand %.6e (%.4f%%)\n", v, w, 100 * e
           printf "AVGV*V(OUT) at 2 ms %s hand %.6e (%.4f%%)\n", u, x, 100 * f
           exit (v == "" || u == "" || e > 0.001 || f > 0.001) }' "$d"/curve.TNO
if ! command -v ngspice >/dev/null 2>&1; then
  if [ -n "$ORVX_REQUIRE_NGSPICE" ] && [ "$ORVX_REQUIRE_NGSPICE" != 0 ]; then
    echo "ngspice is required (ORVX_REQUIRE_NGSPICE) but cannot be run"; exit 1
  fi
  exit 77
fi
cp "$examples"/rc_measure.cir "$d"/
echo 'rc_measure.cir /T' > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null)
grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
# Ours: the rows of the .Measure table (name, value), names in lower case.
awk '/^\.Measure$/ { on = 1; next } on && $1 == "Name" { next } on && NF == 0 { exit }
     on { print tolower($1), $2 }' "$d"/rc_measure.TNO > "$d"/ours.txt
[ "$(wc -l < "$d"/ours.txt)" -eq 9 ] || { echo "measurement rows:"; cat "$d"/rc_measure.TNO; exit 1; }
# ngspice prints "name = value ..." for each .meas of the deck.
(cd "$d" && ngspice -b rc_measure.cir > ng.txt 2>&1) || true
awk '$2 == "=" && NF >= 3 { print $1, $3 }' "$d"/ng.txt > "$d"/theirs.txt
awk 'BEGIN {
       pi = atan2(0, -1); tau = 1e-3; t0 = 1e-4
       alpha = 10 / (2 * 1e-3); wd = sqrt(1 / (1e-3 * 1e-6) - alpha * alpha)
       e1 = exp(-0.9); e2 = exp(-4.9)
       hand["rise_rc"] = tau * log(9)
       hand["half_rc"] = t0 + tau * log(2)
       hand["at2m_rc"] = 1 - exp(-1.9)
       hand["avg_rc"] = 1 - tau / 4e-3 * (e1 - e2)
       hand["rms_rc"] = sqrt(1 - 2 * tau / 4e-3 * (e1 - e2) + tau / 8e-3 * (e1 * e1 - e2 * e2))
       hand["max_rlc"] = 1 + exp(-alpha * pi / wd)
       hand["trough_rlc"] = 1 - exp(-2 * alpha * pi / wd)
       hand["pp_rlc"] = hand["max_rlc"]
       hand["cross2_rlc"] = t0 + (3 * pi - atan2(wd, alpha)) / wd
     }
     FNR == NR { ng[$1] = $2; next }
     { name = $1; ours = $2 + 0; n++
       if (!(name in ng)) { print "ngspice gave no " name; bad = 1; next }
       want = ng[name] + 0; rel = (ours - want) / want; if (rel < 0) rel = -rel
       h = hand[name]; hrel = (ours - h) / h; if (hrel < 0) hrel = -hrel
       printf "%-11s ours %.6e  ngspice %.6e (%.4f%%)  hand %.6e (%.4f%%)\n", name, ours, want, 100 * rel, h, 100 * hrel
       # Ours within 0.1% of the hand value, and of the ngspice value within
       # that plus the distance of the ngspice value from the hand value.
       own = (want - h) / h; if (own < 0) own = -own
       if (rel > own + 0.001 || hrel > 0.001) bad = 1 }
     END { if (n != 9) bad = 1; exit bad }' "$d"/theirs.txt "$d"/ours.txt
# The AC sweep's measurements against ngspice's .meas of the same sweep
# (its dB and magnitude written as VDB and VM), within 0.1 %.
cat > "$d"/sweep_ng.cir <<'DECK'
RC low-pass sweep measured
V1 IN 0 DC 0 AC 1
R1 IN OUT 1k
C1 OUT 0 1u
.AC DEC 20 10 100k
.PRINT AC VDB(OUT)
.MEAS AC F3DB WHEN vdb(out)=-3.0103 FALL=1
.MEAS AC G1K FIND vdb(out) AT=1k
.MEAS AC V1K FIND vm(out) AT=1k
.END
DECK
(cd "$d" && ngspice -b sweep_ng.cir > ng_ac.txt 2>&1) || true
awk '$2 == "=" && NF >= 3 { print toupper($1), $3 }' "$d"/ng_ac.txt > "$d"/theirs_ac.txt
awk '/^\.Measure$/ { on = 1; next } on && $1 == "Name" { next } on && NF == 0 { exit } on { print $1, $2 }' \
  "$d"/sweep.ANO > "$d"/ours_ac.txt
awk 'FNR == NR { ng[$1] = $2; next }
     $1 in ng { want = ng[$1] + 0; ours = $2 + 0; rel = (ours - want) / want; if (rel < 0) rel = -rel; n++
       printf "%-5s ours %.6e  ngspice %.6e (%.4f%%)\n", $1, ours, want, 100 * rel; if (rel > 0.001) bad = 1 }
     END { if (n != 3) { print "compared " n " AC values"; bad = 1 } exit bad }' "$d"/theirs_ac.txt "$d"/ours_ac.txt
# The sweep ends' deck as it stands: ngspice reads VM and VDB there (its
# last point misses 1 MHz and it reads no IM of a resistor, so those two
# are left to the hand values).
(cd "$d" && ngspice -b ends.cir > ng_ends.txt 2>&1) || true
awk '$2 == "=" && NF >= 3 { print toupper($1), $3 }' "$d"/ng_ends.txt > "$d"/theirs_ends.txt
awk '/^\.Measure$/ { on = 1; next } on && $1 == "Name" { next } on && NF == 0 { exit } on { print $1, $2 }' \
  "$d"/ends.ANO > "$d"/ours_ends.txt
awk 'FNR == NR { ng[$1] = $2; next }
     $1 == "VLOW" || $1 == "GLOW" { n++
       if (!($1 in ng)) { print "ngspice gave no " $1; bad = 1; next }
       want = ng[$1] + 0; ours = $2 + 0; rel = (ours - want) / want; if (rel < 0) rel = -rel
       printf "%-5s ours %.6e  ngspice %.6e (%.4f%%)\n", $1, ours, want, 100 * rel; if (rel > 0.001) bad = 1 }
     END { if (n != 2) { print "compared " n " sweep end values"; bad = 1 } exit bad }' "$d"/theirs_ends.txt "$d"/ours_ends.txt

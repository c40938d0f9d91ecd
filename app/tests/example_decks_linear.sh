#!/bin/sh
# Runs the example decks of linear parts and sources through the built
# program in batch and compares their printed values with ngspice on the same
# decks (each analysis run by ngspice alone, the others' lines left out):
# - the first transient row of a deck with .OP (its operating point), and
#   every row of the DC sweep of a purely linear deck, within 1e-6 relative
#   + 1 uV;
# - transient and DC sweep columns, AC magnitude and phase within the error
#   a converged solution has (RELTOL of the value plus VNTOL or ABSTOL), the
#   printed digits, and in a transient twice ngspice's own error at that
#   time (its distance from its converged run, ngspice_env.sh), as
#   compare_rows.py says.
# Two features have no batch output of their own here, and are checked
# against ngspice's printed values through hand values and our waveforms
# instead: .TF (read only as the transfer-function tool's settings; the gain
# and input resistance are the slopes of the deck's DC sweep) and .FOUR
# (accepted and passed over; the harmonics of our printed last period are
# taken by a discrete Fourier sum). ngspice reads no LAPLACE form, so the
# Laplace deck is compared with its hand-derived transfer functions. The
# lossy-line deck writes its lines as T parts with a TRN model; ngspice
# reads the same lines as O elements with an LTRA model, so its copy is
# translated line by line.
# Exit 77 (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
examples="$2"
. "$(dirname "$0")/ngspice_env.sh"
# Deck, our analysis switch, ngspice's analysis statement, and the check
# of the operating point (op: the first row; all: every row; -: none).
cases='rlc_step /T TRAN op
opamp_poly /T TRAN op
opamp_poly /A AC -
coupled_inductors /T TRAN -
coupled_inductors /A AC -
transmission_lines /T TRAN -
transmission_lines /A AC -
lossy_line /T TRAN -
lossy_line /A AC -
function_sources /T TRAN -
function_sources /D DC -
function_sources /A AC -
subckt_params /T TRAN op
subckt_params /A AC -
param_func /D DC all
transfer_function /D DC all
fourier /T TRAN -'
decks="rlc_step opamp_poly coupled_inductors transmission_lines lossy_line function_sources subckt_params param_func
  transfer_function fourier laplace_source"
for deck in $decks; do cp "$examples/$deck.cir" "$d"/; done
# One batch line per deck with all its analyses.
echo "$cases" | awk '{ s[$1] = s[$1] " " $2; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  END { for (i = 1; i <= n; i++) print order[i] ".cir" s[order[i]]; print "laplace_source.cir /T /A" }' > "$d"/batch.txt
(cd "$d" && HOME="$d" "$program" @batch.txt >/dev/null) || { cat "$d"/batch.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/batch.DOC || { cat "$d"/batch.DOC; exit 1; }

# Our printed rows of one analysis's numeric output file.
ours() {
  awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print }' "$1"
}
# ngspice's deck of one analysis: the other analyses and their .PRINT lines
# go.
ngdeck() {
  awk -v keep="$2" '{ u = toupper($1); w = toupper($2) }
    u ~ /^\.(TRAN|AC|DC|OP|TF|FOUR)$/ && u != "." keep && !(keep == "TRAN" && u == ".FOUR") && !(keep == "DC" && u == ".TF") { next }
    u == ".PRINT" && w != keep { next }
    { print }' "$1" | awk 'NR == FNR { if (toupper($1) == ".MODEL" && toupper($3) == "TRN") lossy[toupper($2)] = 1; next }
      toupper(substr($1, 1, 1)) == "T" && (toupper($6) in lossy) { $1 = "O" substr($1, 2) }
      toupper($1) == ".MODEL" && toupper($3) == "TRN" { $3 = "LTRA" }
      { print }' "$1" -
}
# ngspice's printed rows: the tables a wide print splits into are joined by
# their index.
theirs() {
  awk -F'\t' '$1 ~ /^[0-9]+$/ && NF >= 3 {
      i = $1 + 0; if (!(i in row)) { row[i] = $2; if (i > n) n = i }
      for (k = 3; k <= NF; k++) if ($k != "") row[i] = row[i] " " $k }
    END { for (i = 0; i <= n; i++) if (i in row) print row[i] }' "$1"
}

compare="$(dirname "$0")/compare_rows.py"
echo "$cases" | while read -r deck switch analysis opcheck; do
  case $switch in /T) ext=TNO ;; /A) ext=ANO ;; /D) ext=DNO ;; esac
  ngdeck "$d/$deck.cir" "$analysis" > "$d/$deck.$analysis.ng.cir"
  (cd "$d" && ngspice -b "$deck.$analysis.ng.cir" > "$deck.$analysis.ng.txt" 2>/dev/null) || true
  theirs "$d/$deck.$analysis.ng.txt" > "$d/theirs.txt"
  case $opcheck in op) op="--op first" ;; all) op="--op all" ;; *) op= ;; esac
  case $analysis in
    AC) python3 "$compare" "$deck AC" ac "$d/$deck.$ext" "$d/theirs.txt" --radians ;;
    DC) python3 "$compare" "$deck DC" dc "$d/$deck.$ext" "$d/theirs.txt" $op ;;
    TRAN)
      converged_deck < "$d/$deck.$analysis.ng.cir" > "$d/$deck.fine.ng.cir"
      (cd "$d" && ngspice -b "$deck.fine.ng.cir" > "$deck.fine.ng.txt" 2>/dev/null) || true
      theirs "$d/$deck.fine.ng.txt" > "$d/fine.txt"
      python3 "$compare" "$deck TRAN" tran "$d/$deck.$ext" "$d/theirs.txt" "$d/fine.txt" $op ;;
  esac || echo failed > "$d"/failed
done

[ ! -f "$d"/failed ]

# .TF: ngspice's gain and input resistance against the slopes of our DC
# sweep (V(OUT) and I(VIN) over VIN 0, 1, 2 V), its output resistance
# against the hand value R4 || R5 = 375 Ohm (the buffer is ideal).
ngdeck "$d/transfer_function.cir" TF > "$d/tf.ng.cir"
(cd "$d" && ngspice -b tf.ng.cir > tf.ng.txt 2>/dev/null) || true
ours "$d/transfer_function.DNO" > "$d/ours.txt"
awk 'NR == FNR { n++; x[n] = $1; vo[n] = $2; iv[n] = $3; next }
  $1 == "transfer_function" { tf = $3 } $1 ~ /^output_impedance/ { zo = $3 } $1 ~ /input_impedance$/ { zi = $3 }
  function rel(a, b) { e = (a - b) / b; return e < 0 ? -e : e }
  END {
    gain = (vo[n] - vo[1]) / (x[n] - x[1]); rin = -(x[n] - x[1]) / (iv[n] - iv[1])
    if (tf == "" || zo == "" || zi == "") { print "TF: ngspice printed no transfer function"; exit 1 }
    worst = rel(gain, tf); if (rel(rin, zi) > worst) worst = rel(rin, zi); if (rel(375, zo) > worst) worst = rel(375, zo)
    printf "TF: gain %.7g vs %s, input %.7g vs %s Ohm, output 375 vs %s Ohm, worst %.3g relative\n", gain, tf, rin, zi, zo, worst
    exit !(worst < 1e-6)
  }' "$d/ours.txt" "$d/tf.ng.txt"

# .FOUR: v + 0.2 v^2 + 0.1 v^3 of a 1 V sine is 0.1 + 1.075 sin - 0.1 cos 2wt
# - 0.025 sin 3wt by hand: ngspice's harmonics and THD, and those of our
# printed last period (a Fourier sum over its 200 uniform rows), within 0.5%
# of the fundamental.
ours "$d/fourier.TNO" > "$d/ours.txt"
awk -F'[ \t]+' 'NR == FNR { if ($2 >= 4e-3 - 1e-12 && $2 < 5e-3 - 1e-12) { n++; t[n] = $2; v[n] = $3 }; next }
  /^ *THD:/ || /THD:/ { for (k = 1; k <= NF; k++) if ($k == "THD:") thd = $(k + 1) }
  $2 ~ /^[0-9]$/ && $3 ~ /^[0-9]+$/ && $4 ~ /[0-9]/ { ng[$2 + 0] = $4 }
  END {
    pi = 4 * atan2(1, 1); want[0] = 0.1; want[1] = 1.075; want[2] = 0.1; want[3] = 0.025; want[4] = 0
    if (n != 200) { print "FOUR: " n " rows in the last period"; exit 1 }
    for (h = 0; h <= 4; h++) {
      c = 0; s = 0
      for (i = 1; i <= n; i++) { c += v[i] * cos(2 * pi * 1000 * h * t[i]); s += v[i] * sin(2 * pi * 1000 * h * t[i]) }
      m = h == 0 ? c / n : 2 * sqrt(c * c + s * s) / n
      e = m - want[h]; if (e < 0) e = -e; if (e > worst) worst = e
      g = ng[h] - want[h]; if (g < 0) g = -g; if (g > ngworst) ngworst = g
      if (!(h in ng)) { print "FOUR: ngspice printed no harmonic " h; exit 1 }
      printf "FOUR harmonic %d: ours %.6g, ngspice %s, hand %g\n", h, m, ng[h], want[h]
      if (h >= 2) ours2 += m * m
    }
    hand = 100 * sqrt(0.1 ^ 2 + 0.025 ^ 2) / 1.075
    printf "FOUR: worst %.3g (ours), %.3g (ngspice) of the fundamental; THD ngspice %s%%, hand %.5g%%\n", worst / 1.075, ngworst / 1.075, thd, hand
    e = thd - hand; if (e < 0) e = -e
    exit !(worst < 0.005 * 1.075 && ngworst < 0.005 * 1.075 && e < 0.005 * hand)
  }' "$d/ours.txt" "$d/fourier.TRAN.ng.txt"

# The Laplace deck against its transfer functions: H1 = 1 / (1 + s tau),
# tau = 100 us, and H2 = 1e4 s / (s^2 + 1e4 s + 1e8) (the G source's 1 mS
# into 1 kOhm); their step responses from 10 us: 1 - exp(-t / tau) and
# 1.1547 exp(-5e3 t) sin(8660.25 t).
ours "$d/laplace_source.ANO" > "$d/ours.txt"
awk '{ pi = 4 * atan2(1, 1); w = 2 * pi * $1
    # H1: 1 / (1 + j w tau)
    db1 = -10 * log(1 + (w * 1e-4) ^ 2) / log(10); ph1 = -atan2(w * 1e-4, 1) * 180 / pi
    # H2: j 1e4 w / (1e8 - w^2 + j 1e4 w)
    re = 1e8 - w * w; im = 1e4 * w
    db2 = 20 * log(1e4 * w / sqrt(re * re + im * im)) / log(10); ph2 = 90 - atan2(im, re) * 180 / pi
    split(db1 " " ph1 " " db2 " " ph2, h, " ")
    for (k = 1; k <= 4; k++) {
      e = $(k + 1) - h[k]; if (k % 2 == 0) { while (e > 180) e -= 360; while (e < -180) e += 360 }
      if (e < 0) e = -e
      if (k % 2) { if (e > wg) wg = e } else if (e > wp) wp = e
      if ((k % 2 && e > 0.01) || (k % 2 == 0 && e > 0.1)) { printf "Laplace AC at %g Hz column %d: %s vs %g\n", $1, k, $(k + 1), h[k]; bad = 1 }
    }
    n++ }
  END { if (bad || n != 41) { print "Laplace AC rows: " n; exit 1 }
        printf "laplace_source AC (hand): %d points, worst %.3g dB, %.3g degrees\n", n, wg, wp }' "$d/ours.txt"
ours "$d/laplace_source.TNO" > "$d/ours.txt"
# The input ramps from 0 to 1 V over 10 to 12 us: the responses are the
# differences of the ramp responses (integrals of the step responses)
# divided by the 2 us ramp.
awk 'function lp(t) { return t > 0 ? t - 1e-4 * (1 - exp(-t / 1e-4)) : 0 }
  function bp(t,  a, s, w) { if (t <= 0) return 0; a = 1.154700538379252; s = 5e3; w = 8660.254037844386
    return a / (s * s + w * w) * (w - exp(-s * t) * (s * sin(w * t) + w * cos(w * t))) }
  { t = $1 - 10e-6
    l = (lp(t) - lp(t - 2e-6)) / 2e-6; b = (bp(t) - bp(t - 2e-6)) / 2e-6
    e = $2 - l; if (e < 0) e = -e; if (e > w1) w1 = e
    g = $3 - b; if (g < 0) g = -g; if (g > w2) w2 = g
    if (n == 0 || b > hi) hi = b; if (n == 0 || b < lo) lo = b
    n++ }
  END { if (n != 501) { print "Laplace transient rows: " n; exit 1 }
        printf "laplace_source TRAN (hand): %d points, worst %.3g and %.3g of the range\n", n, w1, w2 / (hi - lo)
        exit !(w1 < 0.005 && w2 < 0.005 * (hi - lo)) }' "$d/ours.txt"

#!/bin/sh
# A ring of three stages, each a pull-up resistor, a capacitor and an S
# switch with hysteresis to ground controlled by the stage before, run with
# the deck's 50 ps maximum step: its period agrees within 2 % with the
# converged period, ngspice's run of the same ring with a 1 ps maximum step
# (where ngspice and we agree to 0.1 %). The switches placed their changes up
# to a step late, a rejected attempt's change stayed in force when its point
# was retried, and after a change the second-order rule rang on the
# capacitors the change had just discharged: 7 % too long for the first
# ring, and 56 % for the second once the steps near a threshold shrink.
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
set -e
ring() { # name vt vh ron maximum-step
  cat > "$d/$1.cir" <<DECK
switch ring oscillator
VDD 1 0 5
R1 1 a 1k
C1 a 0 1p
S1 a 0 c 0 sw1
R2 1 b 1k
C2 b 0 1p
S2 b 0 a 0 sw1
R3 1 c 1k
C3 c 0 1p
S3 c 0 b 0 sw1
.model sw1 sw(vt=$2 vh=$3 ron=$4 roff=1meg)
.ic v(a)=5 v(b)=0 v(c)=5
.tran 0.05n 80n 0 $5
.print tran v(a)
.end
DECK
}
# The mean period of V(A) from its rising crossings of the level (the first
# three left out), from "time value" lines.
period() {
  awk -v level="$1" '{ t = $1 + 0; v = $2 + 0
      if (n++ && pv < level && v >= level) c[k++] = pt + (level - pv) * (t - pt) / (v - pv)
      pt = t; pv = v }
    END { if (k < 10) { print 0; exit } printf "%.6g\n", (c[k - 1] - c[3]) / (k - 4) }'
}
for deck in "low 1 0.5 10" "hard 2.5 0.5 0.1"; do
  set -- $deck
  ring "$1" "$2" "$3" "$4" 50p
  ring "$1_ref" "$2" "$3" "$4" 1p
  echo "$1.cir /T" > "$d/b.txt"
  (cd "$d" && HOME="$d" "$program" @b.txt >/dev/null) || { echo "$1: the run failed"; exit 1; }
  ours=$(awk '/^Waveform Values/ { on = 1; next } on && NF == 2 && $1 ~ /^[0-9]/' "$d/$1.TNO" | period "$2")
  (cd "$d" && SPICE_ASCIIRAWFILE=1 ngspice -b -r "$1.raw" "$1_ref.cir" >/dev/null 2>&1) || true
  # The raw file: "No. Variables", the variables (index and name), then
  # per point its number and time, and one value a line.
  theirs=$(awk '/^No. Variables:/ { n = $3 }
      /^Variables:/ { names = 1; next }
      names && NF >= 2 && $1 ~ /^[0-9]+$/ { if (tolower($2) == "v(a)") col = $1; if ($1 == n - 1) names = 0; next }
      /^Values:/ { on = 1; next }
      on && NF == 2 { i = 0; t = $2; next }
      on && NF == 1 { if (++i == col) print t, $1 }' "$d/$1.raw" | period "$2")
  awk -v o="$ours" -v r="$theirs" -v name="$1" 'BEGIN {
    if (!(r > 0) || !(o > 0)) { print name ": no period (ours " o ", ngspice " r ")"; exit 1 }
    e = (o - r) / r; if (e < 0) e = -e
    if (e > 0.02) { printf "%s: period %.4g ns against %.4g ns converged\n", name, o * 1e9, r * 1e9; exit 1 } }'
done

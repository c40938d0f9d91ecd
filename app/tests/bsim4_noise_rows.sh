#!/bin/sh
# The noise report of a BSIM4 stage lists the device's own sources: its
# table's TOTAL and the resistors' add up to the total output noise.
orvx=$1
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d/cs.cir" <<'DECK'
bsim4 common source noise
VDD 1 0 1.8
VIN 4 0 DC 0.9 AC 1
RG 4 2 1k
RL 1 3 5k
M1 3 2 0 0 nm L=0.18u W=2u
.model nm nmos level=14 version=4.7 tnoimod=1
.ac dec 2 1meg 10meg
.noise V(3) VIN
.print noise onoise inoise
.end
DECK
echo "cs.cir /A" > "$d/b.txt"
(cd "$d" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$orvx" @b.txt > /dev/null 2>&1) || { echo "run failed"; exit 1; }
# The first frequency's report: BSIM4 TOTAL, the two resistor totals and
# the total output noise.
awk '
  /NOISE ANALYSIS/ { block++ }
  block != 1 { next }
  /BSIM4/ { inBsim = 1 }
  /^Resistor/ { inBsim = 0; inRes = 1 }
  inBsim && $1 == "ID" { id = $2 }
  inBsim && $1 == "TOTAL" { device = $2 }
  inRes && $1 == "TOTAL" { res = $2 + $3; inRes = 0 }
  /^TOTAL OUTPUT NOISE VOLTAGE/ { total = $(NF-2) }
  END {
    if (id + 0 <= 0) { print "no channel noise row: " id; exit 1 }
    sum = device + res
    if (total + 0 <= 0 || (sum - total) / total > 1e-3 || (total - sum) / total > 1e-3) {
      print "rows " sum " against total " total; exit 1
    }
  }' "$d/cs.ANO"

#!/bin/sh
# A BSIM4 stage with TNOIMOD 1 and no NRD or NRS in a noise run: the device
# gets its drain and source series nodes (1e3 mho each), whose noise is part
# of the output noise, as ngspice's is for a deck holding a noise analysis.
# The output noise at each frequency agrees with ngspice's within 0.01 dB.
# The decks differ only in how the output is named: ONOISE in ours,
# onoise_spectrum (without the .AC line that gives our sweep) in ngspice's.
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
set -e
cat > "$d"/cs.cir <<'DECK'
bsim4 tnoimod 1 noise without NRD and NRS
VDD 1 0 1.8
VG g 0 DC 0.9 AC 1
RL 1 d 5k
M1 d g 0 0 nm L=0.18u W=2u
.model nm nmos level=14 version=4.7 tnoimod=1
.noise v(d) vg dec 1 1meg 10g
.ac dec 1 1meg 10g
.print noise onoise
.end
DECK
echo 'cs.cir /A' > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null)
sed 's/^\.print noise onoise$/.print noise onoise_spectrum/; /^\.ac /d' "$d"/cs.cir > "$d"/ng.cir
(cd "$d" && ngspice -b ng.cir > ng.txt 2>/dev/null)
awk '/^\(ONOISE\)/ { print $3 }' "$d"/cs.ANO > "$d"/ours.txt
awk '/^Index/ { on = 1; next } on && $1 ~ /^[0-9]+$/ && NF == 3 { print $3 }' "$d"/ng.txt > "$d"/theirs.txt
paste "$d"/ours.txt "$d"/theirs.txt | awk '
  { n++; r = $1 / $2; db = 20 * log(r) / log(10); if (db < 0) db = -db
    if (!($2 > 0) || db > 0.01) { print "point " n ": ours " $1 " ngspice " $2; bad = 1 } }
  END { if (n != 5) { print n " points, 5 expected"; exit 1 } exit bad }'

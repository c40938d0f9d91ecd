#!/bin/sh
# Two unbiased JFETs of different models, every pin through 1 MEG to
# ground: their node voltages are 0 V, and the round-off of each step's
# solve decays towards 0 until a gate diode's GMIN current of a 1e-304 V
# gate underflowed and the transient stopped with "Floating-point underflow
# or system fault." after 54 points. The run ends, and its values agree
# with ngspice's run of the same deck (V(1) = 1 V, the rest 0 V within 1 pV).
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
set -e
cat > "$d"/jfets.cir <<'DECK'
two unbiased jfets
.model JA NJF()
.model JB NJF(ISR=1.881p)
V1 1 0 DC 1
R1 1 0 1k
J1 d1 g1 s1 JA
J2 d2 g2 s2 JB
RD1 d1 0 1MEG
RG1 g1 0 1MEG
RS1 s1 0 1MEG
RD2 d2 0 1MEG
RG2 g2 0 1MEG
RS2 s2 0 1MEG
.TRAN 1u 10u
.PRINT TRAN V(1) V(g1) V(g2)
.END
DECK
echo "jfets.cir /T" > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null) || { cat "$d"/b.DOC; exit 1; }
grep -Eq '^Decks run +1\b' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
awk '/^Waveform Values/ { on = 1; next } on && NF == 4 && $1 ~ /^[0-9]/ { print $1 + 0, $2, $3, $4 }' \
  "$d"/jfets.TNO > "$d"/ours.txt
(cd "$d" && ngspice -b jfets.cir 2>/dev/null) | awk 'NF == 5 && $1 ~ /^[0-9]+$/ { print $2 + 0, $3, $4, $5 }' \
  > "$d"/theirs.txt
# Every printed time of ours against ngspice's last row at or before it
# (both hold the DC values throughout).
awk 'NR == FNR { n++; t[n] = $1; for (k = 2; k <= 4; k++) v[n, k] = $k; next }
  { rows++; j = 1; while (j < n && t[j + 1] <= $1 * (1 + 1e-9)) j++
    for (k = 2; k <= 4; k++) { e = $k - v[j, k]; if (e < 0) e = -e
      if (e > 1e-12) { print "t=" $1 " column " k - 1 ": " $k " vs " v[j, k]; bad = 1 } } }
  END { if (rows != 11 || n < 11) { print "rows: " rows " ours, " n " ngspice"; exit 1 }; exit bad }' \
  "$d"/theirs.txt "$d"/ours.txt

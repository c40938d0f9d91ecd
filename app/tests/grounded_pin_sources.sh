#!/bin/sh
# Controlled sources inside subcircuits whose controlling pins the calls
# connect to ground: a G source on its pins (a maker's op-amp macromodel in
# an inverting amplifier is wired so), E with a gain and with VALUE, a B
# source reading V(a)-V(b), a two-input POLY E and a G reading its pin
# twice. Ground is a node of every circuit whatever its name inside the
# subcircuit: each sweep row agrees with ngspice's on the same deck within
# the operating-point tolerance (1e-6 relative + 1 uV; compare_rows.py).
# Exit 77 (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
cat > "$d"/grounded.cir <<'DECK'
controlled sources on grounded pins
.SUBCKT GL a b out
G5 0 out a b 1m
R1 out 0 1k
.ENDS
.SUBCKT EV a b out
E5 out 0 VALUE={V(a,b)*2}
R1 out 0 1k
.ENDS
.SUBCKT BV a b out
B5 out 0 V=V(a)-V(b)
R1 out 0 1k
.ENDS
.SUBCKT EG a b out
E5 out 0 a b 3
R1 out 0 1k
.ENDS
.SUBCKT EP a b c out
E5 out 0 POLY(2) a b c 0 0 1 1
R1 out 0 1k
.ENDS
.SUBCKT GG a b out
G5 0 out POLY(2) a 0 b a 0 1m 2m
R1 out 0 1k
.ENDS
V1 1 0 DC 1
R9 1 0 1k
X1 0 1 o1 GL
X2 0 1 o2 EV
X3 0 1 o3 BV
X4 0 1 o4 EG
X5 1 0 0 o5 EP
X6 0 1 o6 GG
.DC V1 1 2 1
.PRINT DC V(o1) V(o2) V(o3) V(o4) V(o5) V(o6)
.END
DECK
echo "grounded.cir /D" > "$d"/b.txt
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @b.txt >/dev/null) || { cat "$d"/b.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
(cd "$d" && ngspice -b grounded.cir > ng.txt 2>/dev/null) || true
# ngspice's rows: the tables a wide print splits into are joined by index.
awk -F'\t' '$1 ~ /^[0-9]+$/ && NF >= 3 {
    i = $1 + 0; if (!(i in row)) { row[i] = $2; if (i > n) n = i }
    for (k = 3; k <= NF; k++) if ($k != "") row[i] = row[i] " " $k }
  END { for (i = 0; i <= n; i++) if (i in row) print row[i] }' "$d"/ng.txt > "$d"/theirs.txt
python3 "$(dirname "$0")/compare_rows.py" "grounded pins" dc "$d"/grounded.DNO "$d"/theirs.txt --op all

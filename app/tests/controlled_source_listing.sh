#!/bin/sh
# The operating-point listing of controlled sources whose output is a
# current, against hand values: V(a) = 1.5 V controls each source, each
# drives a 1k load from ground into its output node. G (3m), the VALUE form
# {3m*V(a)}, the TABLE form (0,0) (3,9m), the LAPLACE form {3m} and the
# FREQ form (20 log10 3m dB) at DC:
# ISource = 4.5 mA, PG = 4.5 mA x 4.5 V = 20.25 mW; F (2 x I(VS), 1.5 mA):
# ISource = 3 mA, PG = 9 mW; the voltage-output E (3 x V(a)) beside them:
# ISource = -4.5 mA (its current flows out of its + terminal), PG = 20.25 mW.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/sources.cir <<'DECK'
Controlled sources with current outputs
V1 a 0 DC 1.5
RA a 0 1k
G1 0 out1 a 0 3m
R1 out1 0 1k
VS a s 0
RS s 0 1k
F1 0 nf1 VS 2
R2 nf1 0 1k
G2 0 ng2 VALUE={3m*V(a)}
R3 ng2 0 1k
G3 0 ng3 TABLE {V(a)} = (0,0) (3,9m)
R4 ng3 0 1k
G4 0 ng4 LAPLACE {V(a)} = {3m}
R6 ng4 0 1k
G5 0 ng5 FREQ {V(a)} = (0,-50.4575749056,0) (1k,-50.4575749056,0)
R7 ng5 0 1k
E1 ne1 0 a 0 3
R5 ne1 0 1k
.OP
.TRAN 1u 2u
.END
DECK
echo 'sources.cir /T' > "$d"/b.txt
run_batch
awk '$1 == "Instance:" { n = NF - 1; for (k = 2; k <= NF; k++) name[k] = $k; next }
     $1 == "PG" || $1 == "ISource" { for (k = 2; k <= n + 1; k++) v[name[k], $1] = $k }
     END {
       split("G1 F1 G2 G3 G4 G5 E1", parts, " ")
       split("4.5e-3 3e-3 4.5e-3 4.5e-3 4.5e-3 4.5e-3 -4.5e-3", current, " ")
       split("2.025e-2 9e-3 2.025e-2 2.025e-2 2.025e-2 2.025e-2 2.025e-2", power, " ")
       for (k = 1; k <= 7; k++) {
         p = parts[k]; i = v[p, "ISource"]; g = v[p, "PG"]
         ei = i - current[k]; if (ei < 0) ei = -ei; eg = g - power[k]; if (eg < 0) eg = -eg
         if (i == "" || g == "" || ei > 1e-6 * (current[k] < 0 ? -current[k] : current[k]) || eg > 1e-6 * power[k]) {
           print p ": ISource " i " PG " g " (want " current[k] " and " power[k] ")"; bad = 1 }
       }
       exit bad }' "$d"/sources.TNO
echo "controlled sources: ISource and PG of seven sources as by hand"

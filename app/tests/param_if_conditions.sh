#!/bin/sh
# .IF and .ELIF conditions see the .PARAM names the deck assigns, as they
# see .DEFINE names: the definitions are read before the text's lines are
# taken, and a condition is an expression as a whole. The issue's deck
# takes the branch ngspice takes (V(1) = 3 V, ngspice's on the same deck
# within 1e-6 relative + 1 uV); a .PARAM inside the taken branch and a
# condition over two parameters give the hand values V(2) = 3 V through
# 1 kOhm (3 mA) and V(3) = 5 V.
# Exit 77 (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
cat > "$d"/select.cir <<'DECK'
parameter in a condition
.PARAM select=3
.IF (select == 3)
v1 1 0 dc 3
.ELSE
v1 1 0 dc 7
.ENDIF
r1 1 0 1k
.OP
.END
DECK
cat > "$d"/branches.cir <<'DECK'
parameters in conditions and branches
.PARAM select=3 limit=1
.IF (select == 3)
.PARAM rv=1k
v2 2 0 dc 3
.ELSE
.PARAM rv=3k
v2 2 0 dc 7
.ENDIF
r2 2 0 {rv}
.IF (select < limit)
v3 3 0 dc 1
.ELIF (select > 2*limit)
v3 3 0 dc 5
.ELSE
v3 3 0 dc 9
.ENDIF
r3 3 0 1k
.OP
.END
DECK
printf 'select.cir /T\nbranches.cir /T\n' > "$d"/b.txt
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @b.txt >/dev/null) || { cat "$d"/b.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
(cd "$d" && SPICE_ASCIIRAWFILE=1 ngspice -b -r ng.raw select.cir >/dev/null 2>&1) || true
# A node's voltage, and a resistor's current, from our operating point.
node() { awk -v n="$2" '/Node Voltages/ { on = 1; next } on && NF == 0 && seen { exit }
  on { for (i = 1; i + 1 <= NF; i += 2) if ($i == n) { print $(i + 1); exit } if (NF) seen = 1 }' "$1"; }
current() { awk -v r="$2" '$1 == "Instance:" { col = 0; for (k = 2; k <= NF; ++k) if ($k == r) col = k; next }
  col && $1 == "Ir" { print $col; exit }' "$1"; }
theirs=$(awk '/^Variables:/ { vars = 1; next } /^Values:/ { vars = 0; values = 1; k = 0; next }
  vars { name[$1] = $2; next } values { v = NF == 2 ? $2 : $1; if (name[k++] == "v(1)") print v }' "$d"/ng.raw)
v1=$(node "$d"/select.TNO 1); v2=$(node "$d"/branches.TNO 2); i2=$(current "$d"/branches.TNO R2)
v3=$(node "$d"/branches.TNO 3)
echo "V(1) ours $v1, ngspice $theirs; V(2) $v2, I(R2) $i2, V(3) $v3"
awk -v a="$v1" -v b="$theirs" -v v2="$v2" -v i2="$i2" -v v3="$v3" '
  function near(x, y) { e = x - y; if (e < 0) e = -e; m = y < 0 ? -y : y; return e <= 1e-6 * m + 1e-6 }
  BEGIN { exit !(a != "" && b != "" && v2 != "" && i2 != "" && v3 != "" &&
                 near(a, b) && near(v2, 3) && near(i2 * 1000, 3) && near(v3, 5)) }'

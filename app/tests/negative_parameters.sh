#!/bin/sh
# A negative .PARAM, or one whose value is no single operand, is substituted
# in brackets ("Add Parentheses To Define", on by default): {a**2} and
# {a^2} of a = -2 are 4 and {0-a**2} is -4, and so for c = 0-2 and for a
# .FUNC argument written 1-3. The operating point's node voltages agree
# with ngspice's on the same deck within 1e-6 relative + 1 uV.
# Exit 77 (skipped) without ngspice unless ORVX_REQUIRE_NGSPICE is set.
set -e
program="$1"
. "$(dirname "$0")/ngspice_env.sh"
cat > "$d"/negative.cir <<'DECK'
negative parameters in expressions
.param a=-2
.param c=0-2
.func sq(x) {x*x}
v2 n2 0 {a**2}
v3 n3 0 {a^2}
v4 n4 0 {0-a**2}
v5 n5 0 {c**2}
v6 n6 0 {sq(1-3)}
r2 n2 0 1k
r3 n3 0 1k
r4 n4 0 1k
r5 n5 0 1k
r6 n6 0 1k
.OP
.END
DECK
echo "negative.cir /T" > "$d"/b.txt
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @b.txt >/dev/null) || { cat "$d"/b.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
(cd "$d" && SPICE_ASCIIRAWFILE=1 ngspice -b -r ng.raw negative.cir >/dev/null 2>&1) || true
# ngspice's node voltages by name from its raw file, then ours from the
# operating point's node table (name and value pairs).
awk 'FNR == 1 { file++ }
  file == 1 && /^Variables:/ { vars = 1; next }
  file == 1 && /^Values:/ { vars = 0; values = 1; k = 0; next }
  file == 1 && vars { name[$1] = toupper($2); next }
  file == 1 && values { v = NF == 2 ? $2 : $1; theirs[name[k++]] = v; next }
  file == 2 && /Node Voltages/ { on = 1; next }
  file == 2 && on && NF == 0 && seen { on = 0 }
  file == 2 && on { for (i = 1; i + 1 <= NF; i += 2) if ($(i + 1) ~ /^-?[0-9.]+E/) { ours["V(" $i ")"] = $(i + 1); seen = 1 } }
  END {
    n = split("V(N2) V(N3) V(N4) V(N5) V(N6)", want, " ")
    for (j = 1; j <= n; j++) {
      w = want[j]; a = ours[w]; b = theirs[w]
      if (a == "" || b == "") { printf "%s: ours %s, ngspice %s\n", w, a, b; bad = 1; continue }
      e = a - b; if (e < 0) e = -e; m = b < 0 ? -b : b
      printf "%s: ours %s, ngspice %s\n", w, a, b
      if (e > 1e-6 * m + 1e-6) bad = 1
    }
    exit bad
  }' "$d"/ng.raw "$d"/negative.TNO

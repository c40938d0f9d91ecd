#!/bin/sh
# A deck with .OP and no .TRAN run with /T gives its operating point and no
# transient: the limits say "Operating Point Only On" and every printed row
# is at T = 0 with the divider's 7.5 V (10 V over 1k and 3k, by hand), even
# though the source falls to 0 V at 0.5 us, inside the default 1 us range.
# The same deck with a .TRAN line still runs its transient to 1 us, where
# the output has followed the source to 0 V.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
body='V1 A 0 PULSE(10 0 0.5U 1N 1N 1 2)
R1 A B 1K
R2 B 0 3K
C1 B 0 1P
.OP
.PRINT TRAN V(B)'
printf 'Divider, operating point only\n%s\n.END\n' "$body" > "$d"/op.cir
printf 'Divider, operating point and transient\n%s\n.TRAN 10N 1U\n.END\n' "$body" > "$d"/tran.cir
printf 'op.cir /T\ntran.cir /T\n' > "$d"/b.txt
HOME="$d" "$program" @"$d"/b.txt >/dev/null
grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
# The limits line and the printed rows of a deck's output: "rows" gives the
# number of rows, the last row's time and the largest |V(B) - 7.5|.
option() { awk '$1 == "Operating" && $2 == "Point" && $3 == "Only" { print $4; exit }' "$d/$1.TNO"; }
rows() {
  awk '$1 == "T" && $2 == "V(B)" { on = 1; next }
       on && NF == 2 && $1 ~ /^-?[0-9]/ { n++; t = $1; e = $2 - 7.5; if (e < 0) e = -e; if (e > m) m = e; next }
       on { exit }
       END { printf "%d %g %g\n", n, t, m }' "$d/$1.TNO"
}
check() {
  name=$1 want=$2
  got="$(option "$name") $(rows "$name")"
  echo "$name: option, rows, last T, max |V(B)-7.5| = $got"
  echo "$got" | awk -v deck="$name" -v want="$want" '
    $1 != want { exit 1 }
    deck == "op" && !($2 >= 1 && $3 == 0 && $4 <= 1e-5) { exit 1 }
    deck == "tran" && !($2 > 50 && $3 == 1e-06 && $4 > 7.4) { exit 1 }'
}
check op On
# At 1 us the source has been at 0 V for half a microsecond: V(B) is 0,
# 7.5 V from the operating point.
check tran Off
grep -q 'DC Operating Point Node Voltages' "$d"/op.TNO

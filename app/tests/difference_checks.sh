#!/bin/sh
# Difference checks in batch: a deck whose printed DIFA(V(IN),V(OUT),0.1)
# is true (an RC low-pass behind a 1 us ramp) and one whose check holds (the
# same ramp into a 1 G load, V(OUT) = V(IN) within 1 uV). The failing run
# counts as a run with DIFA errors, the batch fails, and its true points are
# listed, at most 20, in the report and at the end of its numeric output;
# the passing deck lists none.
# By hand: during the ramp V(IN) = t / 1 us while V(OUT) stays below
# t^2 / (2 RC 1 us) < 5e-3 V, so the check turns true just past 0.1 us and
# stays true (V(OUT) reaches 0.9 V only after 2.3 ms, past the 2 ms stop).
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/fail.cir <<'DECK'
Difference check that fails
V1 IN 0 PULSE(0 1 0 1u 1u 10m 20m)
R1 IN OUT 1k
C1 OUT 0 1u
.TRAN 0.5m 2m
.PRINT TRAN V(IN) V(OUT) DIFA(V(IN),V(OUT),0.1)
.END
DECK
cat > "$d"/pass.cir <<'DECK'
Difference check that passes
V1 IN 0 PULSE(0 1 0 1u 1u 10m 20m)
R1 IN OUT 1k
R2 OUT 0 1G
.TRAN 0.5m 2m
.PRINT TRAN V(IN) V(OUT) DIFA(V(IN),V(OUT),0.1)
.END
DECK
printf 'fail.cir /T\npass.cir /T\n' > "$d"/commands.txt
(cd "$d" && HOME="$d" timeout 60 "$program" @commands.txt >/dev/null 2>&1)
code=$?
report="$d"/commands.DOC
fail() { echo "$1"; cat "$report"; exit 1; }
[ "$code" -ne 0 ] && [ "$code" -ne 124 ] && [ "$code" -lt 128 ] || fail "exit code $code"
grep -q 'Total Simulations[[:space:]]*2[[:space:]]*$' "$report" || fail "not two simulations"
grep -q 'Total runs with Error/Warnings 0' "$report" || fail "a run counted with errors"
grep -q 'Total runs with Difa Errors    1' "$report" || fail "the failing check is not counted"
suffix=' DIFA(V(IN),V(OUT),0.1) generated an error.'
tr -d '\r' < "$report" | grep -F "$suffix" > "$d"/report.lines
test "$(wc -l < "$d"/report.lines)" -eq 20 || fail "not 20 difference lines"
grep -q 'pass\.cir At' "$d"/report.lines && fail "the passing deck is reported"
# Every line names the failing deck and a time past the ramp's 0.1 V point,
# in increasing order.
awk -v suffix="$suffix" '{
  at = index($0, " At T = "); comma = index($0, ",")
  if (at == 0 || substr($0, comma) != "," suffix || substr($0, 1, at - 1) !~ /\/fail\.cir$/) exit 1
  print substr($0, at + 8, comma - at - 8) }' "$d"/report.lines > "$d"/times
test "$(wc -l < "$d"/times)" -eq 20 || fail "lines not of the form '<deck> At T = <time>, <check> generated an error.'"
awk 'NR == 1 && ($1 < 1e-7 || $1 > 1.5e-7) { print "first true point at " $1; exit 1 }
     $1 <= last { print "times not increasing at " $1; exit 1 } { last = $1 }' "$d"/times ||
  fail "wrong difference times"
# The numeric output ends with the same lines; the passing deck's has none.
tail -n 20 "$d"/fail.TNO | tr -d '\r' | cmp -s - "$d"/report.lines || { tail -n 25 "$d"/fail.TNO; fail "fail.TNO lacks the lines"; }
grep -q 'generated an error' "$d"/pass.TNO && fail "pass.TNO lists an error"
grep -q '^Waveform Values' "$d"/pass.TNO || fail "pass.TNO has no values"
exit 0

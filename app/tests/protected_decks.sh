#!/bin/sh
# Protected decks in a batch: a deck behind the protected-file header is
# deciphered and runs (its divider gives 1 V, by hand: 2 V over two equal
# resistors); an error inside an enciphered subcircuit body names the
# subcircuit and the part that calls it, never the body's names or values.
# The decks are written by the program test ProtectedDeckFixtures.
program="$1"
program_tests="$2"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failures=0
ORVX_PROTECTED_FIXTURES="$d" "$program_tests" --gtest_filter=ProtectedDeckFixtures.WritesTheBatchDecks >"$d/fixture.txt" 2>&1 || {
  cat "$d/fixture.txt"
  exit 1
}
fail() {
  echo "$1"
  cat "$2"
  failures=$((failures + 1))
}

echo 'whole.cir /T' >"$d/whole.txt"
HOME="$d" timeout 60 "$program" @"$d/whole.txt" >"$d/whole.out" 2>&1 || fail "whole: exit code $?" "$d/whole.DOC"
grep -q 'Total runs with Error/Warnings 0' "$d/whole.DOC" || fail "whole: the run has errors" "$d/whole.DOC"
tr -d '\r' <"$d/whole.TNO" >"$d/whole.values"
grep -Eq '^ +1\.00000E-05 +1\.00000E00$' "$d/whole.values" || fail "whole: V(2) is not 1 V" "$d/whole.values"

echo 'block.cir /T' >"$d/block.txt"
HOME="$d" timeout 60 "$program" @"$d/block.txt" >"$d/block.out" 2>&1
code=$?
[ "$code" -ne 0 ] && [ "$code" -lt 128 ] || fail "block: exit code $code" "$d/block.DOC"
tab=$(printf '\t')
tr -d '\r' <"$d/block.DOC" >"$d/block.report"
grep -q 'The protected subcircuit SECRET, used by X1, has an error' "$d/block.DOC" || fail "block: the block is not named" "$d/block.DOC"
grep -q "Part:${tab}X1\$" "$d/block.report" || fail "block: the calling part is not named" "$d/block.DOC"
for secret in SECRET_NAME SECRET_VALUE_TEXT; do
  if grep -q "$secret" "$d/block.DOC" "$d/block.out"; then fail "block: the message shows $secret" "$d/block.DOC"; fi
done
# A protected body that simulates: the operating-point listings, the
# inductor currents and the prints show what lies outside it, never a part
# or node name of the body (by hand: V(1) = 1 V, I(V1) = -1 V / (1k + 2k || 1M)
# = -3.33777E-04).
echo 'outputs.cir /T' >"$d/outputs.txt"
HOME="$d" timeout 60 "$program" @"$d/outputs.txt" >"$d/outputs.out" 2>&1 || fail "outputs: exit code $?" "$d/outputs.DOC"
grep -q 'Total runs with Error/Warnings 0' "$d/outputs.DOC" || fail "outputs: the run has errors" "$d/outputs.DOC"
tr -d '\r' <"$d/outputs.TNO" >"$d/outputs.values"
grep -Eq '^Instance: +V1$' "$d/outputs.values" || fail "outputs: V1 is not listed" "$d/outputs.values"
grep -Eq '^1 +1\.00000E\+000 *$' "$d/outputs.values" || fail "outputs: node 1 is not listed" "$d/outputs.values"
grep -Eq '^ +1\.00000E-05 +1\.00000E00 +-3\.33777E-04$' "$d/outputs.values" || fail "outputs: the prints are wrong" "$d/outputs.values"
for secret in SECRET_NAME INNER2 HIDDEN LOAD_INNER X1.M X1.N; do
  if grep -q "$secret" "$d/outputs.values" "$d/outputs.DOC" "$d/outputs.out"; then fail "outputs: the output shows $secret" "$d/outputs.values"; fi
done
exit $failures

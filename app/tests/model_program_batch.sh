#!/bin/sh
# A batch line naming a model program document fits every part headless in
# quiet mode, writes the percent-error report beside it and saves the fitted
# document whose values come back within 1 %. The document (one diode,
# forward points of IS = 1e-14, N = 1.5, RS = 0.5) is written, and the fitted
# one read, by the tools test MdlFittingTest.WritesTheBatchDiodeDocument.
set -e
program="$1"
tools_tests="$2"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
ORVX_MDL_FIXTURE="$d/diode.mdl" "$tools_tests" --gtest_filter=MdlFittingTest.WritesTheBatchDiodeDocument >"$d/fixture.txt" 2>&1 || {
  cat "$d/fixture.txt"
  exit 1
}
before=$(cksum <"$d/diode.mdl")
printf 'diode.mdl\n' >"$d/batch.txt"
"$program" "/ROOT:$d" @"$d/batch.txt" /QUIET >"$d/out.txt" 2>&1 || {
  cat "$d/out.txt"
  exit 1
}
fail() {
  echo "$1"
  cat "$d/diode.opt" 2>/dev/null || true
  cat "$d/batch.DOC" 2>/dev/null || true
  exit 1
}
[ -f "$d/diode.opt" ] || fail "no report"
tr -d '\r' <"$d/diode.opt" >"$d/report.txt"
head -1 "$d/report.txt" | grep -qx "Percent Error Analysis For $d/diode.mdl" || fail "wrong first line"
grep -qx 'Device: DIODE' "$d/report.txt" || fail "no device line"
grep -qx 'Part Name       0      0      0      1      1      1      2      2      2      3      3      3    All    All    All' \
  "$d/report.txt" || fail "wrong graph-number line"
grep -qx 'D1N           0.0    0.0    0.0    ...    ...    ...    ...    ...    ...    ...    ...    ...    0.0    0.0    0.0' \
  "$d/report.txt" || fail "wrong row"
tail -1 "$d/report.txt" | grep -qx '"..." means not optimized and not counted in averages.' || fail "no footer"
after=$(cksum <"$d/diode.mdl")
[ "$before" != "$after" ] || fail "the fitted document was not saved"
grep -q '^diode.mdl ' "$d/batch.DOC" || fail "no run line in the batch report"
ORVX_MDL_FITTED="$d/diode.mdl" "$tools_tests" --gtest_filter=MdlFittingTest.WritesTheBatchDiodeDocument >"$d/fitted.txt" 2>&1 ||
  fail "$(cat "$d/fitted.txt")"
grep '^FITTED ' "$d/fitted.txt"

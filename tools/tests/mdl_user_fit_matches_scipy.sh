#!/bin/sh
# A user part's transient fit through its test circuit against scipy on the
# same perturbed points. Skips (77) only when no python3 with scipy is
# installed.
tests="$1"
here=$(dirname "$0")
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c "import scipy.optimize" >/dev/null 2>&1; then
    python="$candidate"
    break
  fi
done
if [ -z "$python" ]; then
  echo "no python3 with scipy: skipped"
  exit 77
fi
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
"$tests" --gtest_filter=MdlUserPartTest.TransientFitOnPerturbedPoints >"$out/run.txt" 2>&1
status=$?
grep '^RCFIT ' "$out/run.txt" >"$out/fit.txt"
if [ $status -ne 0 ] || [ ! -s "$out/fit.txt" ]; then
  cat "$out/run.txt"
  echo "the test program failed or printed no fit"
  exit 1
fi
"$python" "$here/mdl_user_fit_compare_scipy.py" "$out/fit.txt"

#!/bin/sh
# The optimizer's results on the analytic problems against scipy.optimize:
# runs the test program's table of methods and problems and compares every
# result point with the optimum scipy finds from the same start. Skips (77)
# only when no python3 with scipy is installed.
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
"$tests" --gtest_filter=tools_optimizer_methods.EachMethodReachesTheKnownOptimum >"$out/run.txt" 2>&1
status=$?
grep '^RESULT ' "$out/run.txt" >"$out/results.txt"
if [ $status -ne 0 ] || [ ! -s "$out/results.txt" ]; then
  cat "$out/run.txt"
  echo "the test program failed or printed no results"
  exit 1
fi
"$python" "$here/compare_with_scipy.py" "$out/results.txt"

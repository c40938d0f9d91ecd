#!/bin/sh
# Runs one test of the test program, takes the lines it prints with the
# given tag, and hands them to a python script that checks them against
# scipy. Usage: compare_with_scipy.sh <test program> <gtest filter> <tag>
# <python script>. Skips (77) only when no python3 with scipy is installed.
tests="$1"
filter="$2"
tag="$3"
script="$4"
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
"$tests" --gtest_filter="$filter" >"$out/run.txt" 2>&1
status=$?
grep "^$tag " "$out/run.txt" >"$out/lines.txt"
if [ $status -ne 0 ] || [ ! -s "$out/lines.txt" ]; then
  cat "$out/run.txt"
  echo "the test program failed or printed no $tag lines"
  exit 1
fi
"$python" "$script" "$out/lines.txt"

# Shared by the scripts that run bad input through the batch program:
# expect_refused NAME CODE REPORT PATTERN... checks that a batch ended with
# a non-zero exit code (neither a hang, code 124 from timeout, nor a
# signal), counted its one run as a run with errors (or, for a deck that
# could not be opened, its deck as failed) and holds every pattern
# (extended regular expressions) in its report; else it adds 1 to $failures.
# Every message in the report is composed with its arguments: a printf
# conversion left in a line (a "%s" or "(line %d)" never filled) fails too.
unfilled='%[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l|z)?[sdiufgeExXc]([^A-Za-z]|$)'
expect_composed() {
  name="$1"; report="$2"
  if grep -Eq "$unfilled" "$report"; then
    echo "$name: a message with an unfilled placeholder:"; grep -E "$unfilled" "$report"
    failures=$((failures + 1)); return 1
  fi
}
expect_refused() {
  name="$1"; code="$2"; report="$3"; shift 3
  if [ "$code" -eq 124 ]; then echo "$name: hangs"; failures=$((failures + 1)); return; fi
  if [ "$code" -eq 0 ] || [ "$code" -ge 128 ]; then
    echo "$name: exit code $code"; failures=$((failures + 1)); return
  fi
  if ! grep -q 'Total runs with Error/Warnings 1' "$report" && ! grep -Eq '^Decks failed +1[[:space:]]*$' "$report"; then
    echo "$name: the report counts no run with errors"; cat "$report"; failures=$((failures + 1)); return
  fi
  expect_composed "$name" "$report" || return
  for pattern in "$@"; do
    if ! grep -Eq "$pattern" "$report"; then
      echo "$name: the report lacks /$pattern/"; cat "$report"; failures=$((failures + 1)); return
    fi
  done
}

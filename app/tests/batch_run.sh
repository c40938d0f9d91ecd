# Sourced by the shell tests that run the program in batch: $program is the
# program, $d the work folder holding the batch file b.txt and its decks.

# Runs the batch in $d; fails, showing the report, unless it ends with no
# run in error or with warnings.
run_batch() {
  (cd "$d" && HOME="$d" "$program" @b.txt >/dev/null) || { cat "$d"/b.DOC; exit 1; }
  grep -q 'Total runs with Error/Warnings 0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
}

# The rows of a numeric output file's tables: the lines after "Waveform
# Values" that begin with a number.
rows() {
  awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print }' "$1"
}

#!/bin/sh
# Runs the small decks of the golden folder in one batch (an RC ladder with
# an inductor, a diode, an NMOS stage, the noise of a BJT stage) and
# compares each numeric output file with its golden file section by
# section: the page header (the text before the first title), then every
# section that starts at a title line underlined with "=" ("Limits",
# "Warnings", the model-parameter tables, node and inductor tables, the
# per-family listings, the noise tables, the waveform values). The program
# starts from a settings file of its own that switches the model-parameter
# tables on (they are off by default); every other choice is the factory
# default. The files hold no dates, times or paths, so nothing is masked.
# With UPDATE_GOLDEN=1 the golden files are rewritten from this run instead
# (read them line by line before committing them).
set -e
program="$1"
golden="$2"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
outputs="ladder.TNO diode.TNO mos.TNO bjt_noise.ANO"
cp "$golden"/*.cir "$d"/
cat > "$d"/batch.txt <<'EOF'
ladder.cir /T
diode.cir /T
mos.cir /T
bjt_noise.cir /A
EOF
mkdir -p "$d"/data/orvx
printf '[Main]\r\nFileType=orvx.dat\r\nVersion=11.00\r\n[Preferences]\r\nG2D Num Out Write Models=True\r\n' \
  > "$d"/data/orvx/orvx.dat
(cd "$d" && HOME="$d" XDG_DATA_HOME="$d/data" "$program" @batch.txt >/dev/null) || true
# The diode deck's unknown model parameter is the one warning of the batch
# (its numeric output lists it under "Warnings"); nothing else may be said.
if [ "$(grep -cE '^(Error|Warning)' "$d"/batch.DOC)" != 1 ] ||
   ! grep -q '^Warning unknown parameter XYZ in model DM' "$d"/batch.DOC ||
   ! grep -q 'Total runs with Error/Warnings 1' "$d"/batch.DOC; then
  grep -E '^(Error|Warning)' -A3 "$d"/batch.DOC; exit 1
fi
if [ "$UPDATE_GOLDEN" = 1 ]; then
  for f in $outputs; do cp "$d/$f" "$golden/$f"; done
  echo "golden files rewritten"; exit 0
fi

# Splits a file into numbered sections: <dir>/<n> holds the text of
# section n, <dir>/titles its title per line.
sections() {  # file, dir
  mkdir -p "$2"
  awk -v dir="$2" '
    { line[NR] = $0 }
    END {
      k = 0; out = dir "/0"; print "(page header)" > (dir "/titles")
      printf "" > out
      for (i = 1; i <= NR; i++) {
        if (i < NR && line[i] != "" && length(line[i + 1]) == length(line[i]) && line[i + 1] ~ /^=+$/) {
          k++; out = dir "/" k; print line[i] >> (dir "/titles"); printf "" > out
        }
        print line[i] >> out
      }
    }' "$1"
}

failed=0
for f in $outputs; do
  if [ ! -f "$d/$f" ]; then echo "$f: not written"; failed=1; continue; fi
  sections "$d/$f" "$d/ours_$f"
  sections "$golden/$f" "$d/gold_$f"
  if ! cmp -s "$d/ours_$f/titles" "$d/gold_$f/titles"; then
    echo "$f: the sections differ"; diff "$d/gold_$f/titles" "$d/ours_$f/titles" || true; failed=1; continue
  fi
  n=0
  while read -r title; do
    if ! cmp -s "$d/gold_$f/$n" "$d/ours_$f/$n"; then
      echo "$f: section \"$title\" differs"; diff "$d/gold_$f/$n" "$d/ours_$f/$n" || true; failed=1
    fi
    n=$((n + 1))
  done < "$d/gold_$f/titles"
done
[ "$failed" = 0 ] && echo "all sections match"
exit "$failed"

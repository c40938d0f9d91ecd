#!/bin/sh
# Runs a small batch (a good deck, a deck with a warning, decks with an
# error, a missing deck, "/D" on a deck without .DC, a line that names
# nothing to run) and compares its AutoRun report with the golden report:
# every message once, in its place, with its file and line; no status
# prompts, no library search lists; the totals by deck. The first line's
# path and date, the timings and the folder of the batch are masked. With
# UPDATE_GOLDEN=1 the golden report is rewritten from this run instead
# (read it line by line before committing it).
set -e
program="$1"
golden="$2/autorun_report.DOC"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
printf 'good\nV1 1 0 DC 1\nR1 1 2 1k\nR2 2 0 1k\n.TRAN 1u 10u\n.END\n' > "$d"/good.cir
# The unknown model parameter is met in every stepped case and in both
# runs: it is written once per run, in the report and in the numeric output.
printf 'warning\nV1 1 0 DC 1\nR1 1 2 {RX}\n.PARAM RX=1k\nD1 2 0 DW\n.MODEL DW D(IS=1e-14 XYZ=1)\n.DC V1 0 1 0.1\n.TRAN 1u 10u\n.STEP PARAM RX LIST 1k 2k 3k\n.END\n' \
  > "$d"/warning.cir
# A reserved model name: the model is refused once, its part not found.
printf 'error\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 MOD\n.MODEL MOD D(IS=1e-14)\n.DC V1 0 1 0.1\n.END\n' > "$d"/error.cir
# An unknown model type keyword: its own message, once, at its line.
printf 'unknown model type\nV1 1 0 DC 1\nR1 1 2 1k\nM1 2 2 0 0 DMOD\n.MODEL DMOD NMF(VTO=1)\n.TRAN 1u 10u\n.END\n' \
  > "$d"/nmf.cir
printf 'operating point only\nV1 1 0 DC 1\nR1 1 2 1k\nR2 2 0 1k\n.OP\n.END\n' > "$d"/oponly.cir
cat > "$d"/batch.txt <<'LINES'
good.cir /T
warning.cir /D /T
error.cir /D
nmf.cir /T
missing.cir /T
oponly.cir /T /D
nothing here
LINES
code=0
(cd "$d" && HOME="$d" "$program" @batch.txt >/dev/null) || code=$?
if [ "$code" != 2 ]; then echo "exit code $code, not 2"; cat "$d"/batch.DOC; exit 1; fi
for f in warning.DNO warning.TNO; do
  n=$(grep -c 'unknown parameter XYZ' "$d/$f")
  if [ "$n" != 1 ]; then echo "$f lists the warning $n times"; exit 1; fi
done
# Masks: the first line (command file and date), times and the folder.
sed -e '1s/.*/<command file> <date>/' -e 's/[0-9][0-9]*\.[0-9][0-9][0-9]/t/g' \
  -e 's/[0-9][0-9]* seconds/n seconds/' -e "s|$d|<dir>|g" "$d"/batch.DOC > "$d"/masked.DOC
if [ "$UPDATE_GOLDEN" = 1 ]; then
  cp "$d"/masked.DOC "$golden"; echo "golden report rewritten"; exit 0
fi
if ! cmp -s "$golden" "$d"/masked.DOC; then
  echo "the report differs from $golden:"; diff "$golden" "$d"/masked.DOC || true; exit 1
fi
echo "the report matches"

#!/bin/sh
# A schematic's Monte Carlo run (five cases) in batch with the run-threads
# preference at 1 and 2 contexts: the later contexts name the schematic's
# labelled nodes too (V(OUT) of the plot rows), so every case prints its
# waveform table, and the two numeric outputs are byte for byte the same.
# Usage: schematic_run_contexts.sh <orvx> <examples folder>
set -e
program="$1"
examples="$2"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
python3 - "$examples/rc_lowpass_schematic.cir" "$d/mc_schematic.cir" <<'PY'
import sys
text = open(sys.argv[1], 'rb').read().decode('latin-1')
off = '[Monte Carlo Options]\r\nAnalysis=Transient\r\nStatus=Off\r\n'
assert off in text and 'Number of Runs\r\n' in text
text = text.replace(off, off.replace('Status=Off', 'Status=On'))
text = text.replace('Number of Runs\r\n', 'Number of Runs=5\r\n', 1)
open(sys.argv[2], 'wb').write(text.encode('latin-1'))
PY
for n in 1 2; do
  mkdir -p "$d"/home$n/.local/share/orvx "$d"/run$n
  printf '[Main]\nFILETYPE=ORVX.DAT\nVERSION=11.00.00\n[Preferences]\nNumberOfProcessorsToUse=%s\nUseThreads=Yes\n' "$n" \
    > "$d"/home$n/.local/share/orvx/orvx.dat
  cp "$d"/mc_schematic.cir "$d"/run$n/
  printf 'mc_schematic.cir /T\n' > "$d"/run$n/runs.txt
  (cd "$d"/run$n && HOME="$d"/home$n XDG_DATA_HOME= "$program" @runs.txt >/dev/null)
  grep -q 'Total runs with Error/Warnings 0' "$d"/run$n/runs.DOC || { cat "$d"/run$n/runs.DOC; exit 1; }
  tables=$(grep -c '^Waveform Values' "$d"/run$n/mc_schematic.TNO)
  [ "$tables" -eq 5 ] || { echo "$n contexts: $tables waveform tables, not 5"; exit 1; }
done
cmp "$d"/run1/mc_schematic.TNO "$d"/run2/mc_schematic.TNO

#!/bin/sh
# A plot row of a schematic that names a .define of one of its grid texts:
# the RC example with a grid text ".define GAIN 3/4" and its V(IN) row
# written GAIN*V(IN) runs without error, and the row prints three quarters
# of the V(IN) that the equivalent deck prints, at every printed point.
# Usage: grid_text_define_row.sh <orvx> <examples folder>
set -e
program="$1"
examples="$2"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
python3 - "$examples/rc_lowpass_schematic.cir" "$d/gain_schematic.cir" <<'PY'
import sys
text = open(sys.argv[1], newline="").read()
nl = "\r\n" if "\r\n" in text else "\n"
block = nl.join(['[Grid Text]', 'Text=".define GAIN 3/4"', 'Px=80,240', 'GridSnap=True', 'JustifyH=Left',
                 'JustifyV=Top', 'CBorder=None', '', ''])
assert text.count("[Schematic]") == 1 and text.count("YExp=V(IN)") == 1
text = text.replace("TXCnt=2", "TXCnt=3").replace("[Schematic]", block + "[Schematic]")
open(sys.argv[2], "w", newline="").write(text.replace("YExp=V(IN)", "YExp=GAIN*V(IN)"))
PY
sed -e 's/^\.END$/.OPTIONS NUMDGT=10\n.PRINT TRAN V(OUT) V(IN)\n.END/' "$examples/rc_lowpass.cir" > "$d/rc_lowpass.cir"
printf '%s\n' 'gain_schematic.cir /T' > "$d/schematic.txt"
printf '%s\n' 'rc_lowpass.cir /T' > "$d/deck.txt"
for batch in schematic deck; do
  (cd "$d" && HOME="$d" "$program" "@$batch.txt" >/dev/null) || { cat "$d/$batch.DOC"; exit 1; }
  grep -q 'Total runs with Error/Warnings 0' "$d/$batch.DOC" || { cat "$d/$batch.DOC"; exit 1; }
done
PYTHONPATH="$(dirname "$0")" python3 - "$d/gain_schematic.TNO" "$d/rc_lowpass.TNO" <<'PY'
import sys
from waveform_columns import columns
ours, deck = columns(sys.argv[1]), columns(sys.argv[2])
if "GAIN*V(IN)" not in ours:
    sys.exit(f"the schematic prints no GAIN*V(IN) column: {sorted(ours)}")
values, reference = ours["GAIN*V(IN)"], deck["V(IN)"]
if len(values) < 10 or len(values) != len(reference):
    sys.exit(f"{len(values)} points against {len(reference)} of the deck")
for i, (x, y) in enumerate(zip(values, reference)):
    if abs(x - 0.75 * y) > 1e-9 * abs(y) + 1e-30:
        sys.exit(f"point {i}: {x!r} against 3/4 of {y!r}")
PY

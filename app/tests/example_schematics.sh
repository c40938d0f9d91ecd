#!/bin/sh
# The example schematics of examples/: each comes back byte for byte when
# the circuit writer saves it again, and run in batch (AutoRun lines naming
# the circuit files) their printed values equal those of the equivalent
# SPICE decks in examples/, column by column at every printed point. The
# two read the same parts and models into the same engine, so the digits
# agree to the last printed one (relative 1e-9 allows for the printing).
# Usage: example_schematics.sh <orvx> <cirsave> <examples folder>
set -e
program="$1"
cirsave="$2"
examples="$3"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
pairs='rc_lowpass rc_lowpass
bjt_amplifier bjt_amplifier
cmos_inverter cmos_inverter_level1
diode_rectifier half_wave_rectifier'
echo "$pairs" | while read -r schematic deck; do
  cp "$examples/${schematic}_schematic.cir" "$examples/$deck.cir" "$d/"
  HOME="$d" "$cirsave" "$d/${schematic}_schematic.cir" "$d/${schematic}_saved.cir"
  cmp "$examples/${schematic}_schematic.cir" "$d/${schematic}_saved.cir" || {
    echo "$schematic: the saved file differs from the example"
    exit 1
  }
done
# The RC deck prints nothing of its own: its copy prints what the
# schematic's plot rows print, with the same digits.
sed -e 's/^\.END$/.OPTIONS NUMDGT=10\n.PRINT TRAN V(OUT) V(IN)\n.END/' "$examples/rc_lowpass.cir" > "$d/rc_lowpass.cir"
printf '%s\n' 'rc_lowpass_schematic.cir /T' 'bjt_amplifier_schematic.cir /T /A' 'cmos_inverter_schematic.cir /T' \
  'diode_rectifier_schematic.cir /T' > "$d/schematics.txt"
printf '%s\n' 'rc_lowpass.cir /T' 'bjt_amplifier.cir /T /A' 'cmos_inverter_level1.cir /T' 'half_wave_rectifier.cir /T' \
  > "$d/decks.txt"
for batch in schematics decks; do
  (cd "$d" && HOME="$d" "$program" "@$batch.txt" >/dev/null) || { cat "$d/$batch.DOC"; exit 1; }
  grep -q 'Total runs with Error/Warnings 0' "$d/$batch.DOC" || { cat "$d/$batch.DOC"; exit 1; }
done
PYTHONPATH="$(dirname "$0")" python3 - "$d" <<'PY'
import sys
from waveform_columns import columns
folder = sys.argv[1]
pairs = [("rc_lowpass_schematic.TNO", "rc_lowpass.TNO"), ("bjt_amplifier_schematic.TNO", "bjt_amplifier.TNO"),
         ("bjt_amplifier_schematic.ANO", "bjt_amplifier.ANO"),
         ("cmos_inverter_schematic.TNO", "cmos_inverter_level1.TNO"),
         ("diode_rectifier_schematic.TNO", "half_wave_rectifier.TNO")]
failed = False
for ours, deck in pairs:
    a, b = columns(f"{folder}/{ours}"), columns(f"{folder}/{deck}")
    for name, values in a.items():
        if name not in b:
            print(f"{ours}: {deck} prints no {name}")
            failed = True
            continue
        other = b[name]
        if len(values) < 10 or len(values) != len(other):
            print(f"{ours}: {name} has {len(values)} points, {deck} {len(other)}")
            failed = True
            continue
        for i, (x, y) in enumerate(zip(values, other)):
            if abs(x - y) > 1e-9 * max(abs(x), abs(y)) + 1e-30:
                print(f"{ours}: {name} point {i}: {x!r} against {y!r} in {deck}")
                failed = True
                break
sys.exit(1 if failed else 0)
PY

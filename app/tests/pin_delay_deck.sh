#!/bin/sh
# PINDLY parts choose their delay from their expressions. IN rises at 100 ns
# and falls at 300 ns; CLK rises at 97 ns. By hand, with the typical delays:
# OUT (TRN_LH 20 ns, TRN_HL 7 ns) rises at 120 ns and falls at 307 ns;
# OUT2 (30 ns when CLK changed within the last 5 ns, else 3 ns) rises at
# 130 ns and falls at 303 ns.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/pindly.cir <<'DECK'
pin delays chosen by transition and by a reference pin
VPWR $G_DPWR 0 5
.MODEL IO_STD UIO(DRVH=50 DRVL=50)
UA STIM(1,1) $G_DPWR 0 IN IO_STD 0S 0 100NS 1 300NS 0
UC STIM(1,1) $G_DPWR 0 CLK IO_STD 0S 0 97NS 1
U1 PINDLY(1,0,0) $G_DPWR 0 IN OUT IO_STD
+ PINDLY: OUT = { CASE( TRN_LH, DELAY(10n,20n,30n), TRN_HL, DELAY(5n,7n,9n), DELAY(1n,2n,3n)) }
U2 PINDLY(1,0,1) $G_DPWR 0 IN CLK OUT2 IO_STD
+ PINDLY: OUT2 = { CASE( CHANGED(CLK, 5n), DELAY(30n,30n,30n), DELAY(3n,3n,3n)) }
.TRAN 0.1N 400N
.PRINT TRAN D(OUT) D(OUT2)
.END
DECK
echo "pindly.cir /T" > "$d"/runs.txt
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @runs.txt >/dev/null) || { cat "$d"/runs.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/runs.DOC || { cat "$d"/runs.DOC; exit 1; }
awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print }' "$d"/pindly.TNO > "$d"/rows.txt
/usr/bin/python3 - "$d"/rows.txt <<'PY'
import sys
import numpy as np
rows = np.loadtxt(sys.argv[1])
t = rows[:, 0] * 1e9
failures = []
for column, name, rise, fall in ((1, "OUT", 120, 307), (2, "OUT2", 130, 303)):
    high = t[rows[:, column].round().astype(int) & 7 == 3]   # '1' in "0RF1XZ?"
    if len(high) == 0:
        failures.append(f"{name} never rises")
        continue
    first, last = high[0], high[-1] + 0.1
    if abs(first - rise) > 0.15 or abs(last - fall) > 0.15:
        failures.append(f"{name} high from {first:.4g} to {last:.4g} ns, expected {rise} to {fall} ns")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("pin delays: every edge at its hand-computed time")
PY

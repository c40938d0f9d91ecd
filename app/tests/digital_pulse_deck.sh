#!/bin/sh
# Pulses of 5, 8, 9.9, 10.1 and 12 ns, each rising at 100 ns, into buffers
# of 10 ns for both edges. By hand: every output that follows its pulse
# rises at 110 ns and falls 10 ns after its input, at 100 + w + 10 ns. With
# "Inertial Cancellation" on (its default) a pulse shorter than the delay
# never reaches the output; with it off every pulse passes. The states are
# printed with D(); V() of a digital node prints its state as D() does.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/pulses.cir <<'DECK'
Pulses of 5, 8, 9.9, 10.1 and 12 ns into buffers of 10 ns
VPWR $G_DPWR 0 5
.MODEL DLY UGATE(TPLHTY=10N TPHLTY=10N)
.MODEL IO_STD UIO()
U1 STIM(1,1) $G_DPWR 0 IN1 IO_STD 0S 0 100NS 1 105NS 0
U2 STIM(1,1) $G_DPWR 0 IN2 IO_STD 0S 0 100NS 1 108NS 0
U3 STIM(1,1) $G_DPWR 0 IN3 IO_STD 0S 0 100NS 1 109.9NS 0
U4 STIM(1,1) $G_DPWR 0 IN4 IO_STD 0S 0 100NS 1 110.1NS 0
U5 STIM(1,1) $G_DPWR 0 IN5 IO_STD 0S 0 100NS 1 112NS 0
U11 BUF $G_DPWR 0 IN1 OUT1 DLY IO_STD
U12 BUF $G_DPWR 0 IN2 OUT2 DLY IO_STD
U13 BUF $G_DPWR 0 IN3 OUT3 DLY IO_STD
U14 BUF $G_DPWR 0 IN4 OUT4 DLY IO_STD
U15 BUF $G_DPWR 0 IN5 OUT5 DLY IO_STD
.TRAN 0.1N 200N
.PRINT TRAN D(OUT1) D(OUT2) D(OUT3) D(OUT4) D(OUT5) D(IN3) V(IN3)
.END
DECK
run() {  # home folder, then the "Inertial Cancellation" value (none: the default)
  mkdir -p "$d/$1/.local/share/orvx"
  if [ -n "$2" ]; then
    printf '[Main]\nFILETYPE=ORVX.DAT\nVERSION=11.00.00\n[Preferences]\nInertial Cancellation=%s\n' "$2" \
      > "$d/$1/.local/share/orvx/orvx.dat"
  fi
  mkdir -p "$d/$1/run" && cp "$d"/pulses.cir "$d/$1/run/"
  echo "pulses.cir /T" > "$d/$1/run/runs.txt"
  (cd "$d/$1/run" && HOME="$d/$1" XDG_DATA_HOME= "$program" @runs.txt >/dev/null) || { cat "$d/$1/run/runs.DOC"; exit 1; }
  grep -q 'Total runs with Error/Warnings 0' "$d/$1/run/runs.DOC" || { cat "$d/$1/run/runs.DOC"; exit 1; }
  awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print }' "$d/$1/run/pulses.TNO" \
    > "$d/$1.txt"
}
run on ""
run off No
/usr/bin/python3 - "$d"/on.txt "$d"/off.txt <<'PY'
import sys
import numpy as np
failures = []
widths = [5, 8, 9.9, 10.1, 12]
for path, cancel in zip(sys.argv[1:], (True, False)):
    rows = np.loadtxt(path)
    t = rows[:, 0] * 1e9
    level = lambda column: rows[:, column].astype(int) & 7   # state letters "0RF1XZ?": 0 '0', 3 '1'
    name = "on" if cancel else "off"
    # The input's own state: its pulse from 100 to 109.9 ns, the same by D() and V().
    if not np.array_equal(rows[:, 6], rows[:, 7]):
        failures.append(f"{name}: V(IN3) differs from D(IN3)")
    high = t[level(6) == 3]
    if len(high) == 0 or abs(high[0] - 100) > 0.05 or abs(high[-1] - 109.8) > 0.05:
        failures.append(f"{name}: D(IN3) high from {high[:1]} to {high[-1:]} ns, expected 100 to 109.9 ns")
    for k, w in enumerate(widths):
        high = t[level(k + 1) == 3]
        passes = not cancel or w > 10
        if not passes:
            if len(high):
                failures.append(f"{name}: the {w} ns pulse reached OUT{k + 1} at {high[0]:.4g} ns")
            continue
        if len(high) == 0:
            failures.append(f"{name}: the {w} ns pulse never reached OUT{k + 1}")
            continue
        rise, fall = high[0], high[-1] + 0.1
        if abs(rise - 110) > 0.05 or abs(fall - (110 + w)) > 0.15:
            failures.append(f"{name}: OUT{k + 1} high from {rise:.4g} to {fall:.4g} ns, expected 110 to {110 + w:.4g} ns")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("digital pulses: every edge at its hand-computed time")
PY
